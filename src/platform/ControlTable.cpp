/*
 * ControlRow holds a deferred maker. placeControls runs each row's maker on the parent in list
 * order, so controls are created, and their members filled, only at that point.
 */
#include "platform/ControlTable.h"

#include <QLabel>
#include <QTabWidget>

QLabel *ControlRow::make(QWidget *parent, const Caption &caption)
{
    QLabel *l = label(parent, caption.name, QString::fromUtf8(caption.text), caption.at.left, caption.at.top, caption.at.width,
        caption.align);
    if (caption.member)
        *caption.member = l;
    return l;
}

ControlRow ControlRow::caption(Caption caption)
{
    // The caption is copied into the maker, but its name and text are pointers, so they must still
    // be valid when placeControls runs.
    return ControlRow([caption](QWidget *parent) -> QWidget * { return make(parent, caption); });
}

void placeControls(QWidget *parent, std::initializer_list<ControlRow> rows)
{
    for (const ControlRow &row : rows)
        row.m_make(parent);
}

QWidget *addPage(QTabWidget *tabs, const char *name, const QString &text)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, text);
    return page;
}
