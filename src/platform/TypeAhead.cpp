#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace {

// One search for the whole program: the list remembered is what keeps one list's
// search from running on into another's.
struct TypeAheadState {
    qint64 LastKeyTime = 0; // Clock::monotonicMs() at the end of the previous key
    QString SearchText;
    QPointer<QComboBox> LastList;
};
TypeAheadState g_state;

void choose(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    if (QAbstractItemView *view = list->view(); view && view->isVisible())
        view->setCurrentIndex(list->model()->index(index, list->modelColumn(), list->rootModelIndex()));
    emit list->activated(index);
    emit list->textActivated(list->itemText(index));
}

bool isTypedKey(const QKeyEvent *k)
{
    if (k->text().isEmpty() || (k->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    switch (k->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return false;
    default: return true;
    }
}

class TypeAheadFilter : public QObject {
public:
    explicit TypeAheadFilter(QComboBox *list) : QObject(list), m_list(list) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isTypedKey(key))
            return false;
        QString text = key->text();
        TypeAhead::ComboTypeAhead(m_list, text);
        return true;
    }

private:
    QComboBox *m_list;
};

} // namespace

namespace TypeAhead {

void ComboTypeAhead(QComboBox *list, QString &keyText)
{
    const double elapsedMs = double(Clock::monotonicMs() - g_state.LastKeyTime);
    // The delay is read at every key, so a Setup change applies at once.
    const double delayMs = AppState::CompanySettings.KeyPressDelay * 1000.0;
    if (g_state.LastList != list || elapsedMs >= delayMs) {
        g_state.SearchText = keyText;
        g_state.LastList = list;
    } else {
        g_state.SearchText += keyText;
    }
    keyText.clear();
    if (!g_state.SearchText.isEmpty()) {
        // Qt::MatchStartsWith without MatchCaseSensitive ignores letter case.
        const int found = list->findText(g_state.SearchText, Qt::MatchStartsWith);
        if (found >= 0)
            choose(list, found);
    }
    g_state.LastKeyTime = Clock::monotonicMs();
}

void resetTypeAhead()
{
    g_state = {};
}

} // namespace TypeAhead

void installTypeAhead(QComboBox *list)
{
    if (!list || list->property("varnockTypeAhead").toBool())
        return;
    list->setProperty("varnockTypeAhead", true);
    auto *filter = new TypeAheadFilter(list);
    list->installEventFilter(filter);
    // While the list is dropped down its keys go to the popup.
    if (QAbstractItemView *view = list->view())
        view->installEventFilter(filter);
}
