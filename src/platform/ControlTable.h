#pragma once
// Entry windows place their controls from tables, as the navigators do from
// NavigatorForm::Config: one row a control, made inside the table's parent in the order of the
// rows (which is the tab order), named, placed in twips, given its text and kept in the
// window's member.

#include "platform/FormKit.h"
#include "platform/Ui.h"

#include <QDateEdit>
#include <QLabel>
#include <QString>
#include <functional>
#include <initializer_list>
#include <type_traits>

class QTabWidget;

// A place in twips: left, top, width and height (a caption's 255).
struct Twips {
    int left, top, width, height = 255;
};

// A caption as label() makes it (255 high, centred in its height), kept in *member if given.
struct Caption {
    Caption(const char *name, const char *text, Twips at, Qt::Alignment align = Qt::AlignLeft)
        : Caption(nullptr, name, text, at, align)
    {
    }
    Caption(QLabel **member, const char *name, const char *text, Twips at, Qt::Alignment align = Qt::AlignLeft)
        : member(member), name(name), text(text), at(at), align(align)
    {
    }
    QLabel **member;
    const char *name;
    const char *text;
    Twips at;
    Qt::Alignment align;
};

class ControlRow {
public:
    // A control of class W kept in *member: a date box as datePicker() makes it, any other
    // as placeControl() does; `text` is a frame's title, or the text of a button, check box
    // or text box.
    template <class W> ControlRow(W **member, const char *name, Twips at, const char *text = nullptr);
    // A caption, then the control it names.
    template <class W> ControlRow(Caption caption, W **member, const char *name, Twips at, const char *text = nullptr);
    // A control, then its caption, given the room its text needs beside the control
    // (makeRoomForCaption).
    template <class W> ControlRow(W **member, const char *name, Twips at, Caption caption);

    // A caption alone.
    static ControlRow caption(Caption caption);
    // A control the window keeps hidden, at no place of its own (a companion list, a number).
    template <class W> static ControlRow hidden(W **member, const char *name, const char *text = nullptr);

private:
    using Make = std::function<QWidget *(QWidget *parent)>;
    explicit ControlRow(Make make) : m_make(std::move(make)) {}
    template <class W> static W *make(QWidget *parent, W **member, const char *name, Twips at, const char *text);
    static QLabel *make(QWidget *parent, const Caption &caption);
    template <class W> static void setText(W *w, const char *text);

    Make m_make;
    friend void placeControls(QWidget *parent, std::initializer_list<ControlRow> rows);
};

// Makes the rows' controls inside `parent`, in the order of the rows.
void placeControls(QWidget *parent, std::initializer_list<ControlRow> rows);

// A page of a tab control, named, with its tab's text.
QWidget *addPage(QTabWidget *tabs, const char *name, const QString &text);

template <class W> void ControlRow::setText(W *w, const char *text)
{
    if (!text)
        return;
    if constexpr (requires { w->setTitle(QString()); })
        w->setTitle(QString::fromUtf8(text));
    else if constexpr (requires { w->setText(QString()); })
        w->setText(QString::fromUtf8(text));
    else
        Q_ASSERT_X(false, "ControlRow", "a text for a control that shows none");
}

template <class W> W *ControlRow::make(QWidget *parent, W **member, const char *name, Twips at, const char *text)
{
    W *w;
    if constexpr (std::is_same_v<W, QDateEdit>)
        w = datePicker(parent, name, at.left, at.top, at.width, at.height);
    else
        w = placeControl<W>(parent, name, at.left, at.top, at.width, at.height);
    setText(w, text);
    *member = w;
    return w;
}

template <class W> ControlRow::ControlRow(W **member, const char *name, Twips at, const char *text)
    : m_make([member, name, at, text](QWidget *parent) -> QWidget * { return make(parent, member, name, at, text); })
{
}

template <class W> ControlRow::ControlRow(Caption caption, W **member, const char *name, Twips at, const char *text)
    : m_make([caption, member, name, at, text](QWidget *parent) -> QWidget * {
          make(parent, caption);
          return make(parent, member, name, at, text);
      })
{
}

template <class W> ControlRow::ControlRow(W **member, const char *name, Twips at, Caption caption)
    : m_make([member, name, at, caption](QWidget *parent) -> QWidget * {
          W *w = make(parent, member, name, at, nullptr);
          makeRoomForCaption(make(parent, caption), w);
          return w;
      })
{
}

template <class W> ControlRow ControlRow::hidden(W **member, const char *name, const char *text)
{
    return ControlRow([member, name, text](QWidget *parent) -> QWidget * {
        auto *w = new W(parent);
        w->setObjectName(QLatin1String(name));
        setText(w, text);
        w->hide();
        *member = w;
        return w;
    });
}
