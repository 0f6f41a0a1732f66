#include "platform/ControlTable.h"

#include <QLabel>
#include <QTabWidget>

ControlRow ControlRow::caption(QLabel **member, const char *name, const char *text, Twips at, Qt::Alignment align)
{
    return ControlRow([member, name, text, at, align](QWidget *parent) -> QWidget * {
        QLabel *l = label(parent, name, QString::fromUtf8(text), at.left, at.top, at.width, align);
        if (member)
            *member = l;
        return l;
    });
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
