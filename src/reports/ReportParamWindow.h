#pragma once
// Base of the small report windows: a fixed frame captioned with the report's name, its
// choices, "Ok" and "Cancel". "Ok" checks the permission, then the choices, then runs the
// report under the hourglass and closes; a refusal or a failed check keeps the choices.

#include "platform/ChildForm.h"

#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

class ReportParamWindow : public ChildForm {
    Q_OBJECT
public:
    // Size in twips of the client area; the buttons sit at the bottom right.
    ReportParamWindow(const QString &caption, int widthTwips, int heightTwips, QWidget *parent = nullptr);
    // Fixed frame at the top-left corner; fills the choices under the hourglass.
    void loadActions() override;

    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void btnOK_Click();
    void btnCancel_Click();

protected:
    // Fills the lists from the database when the window opens.
    virtual void fillChoices() {}
    // The permission "Ok" asks first; empty for none.
    virtual QString permission() const { return {}; }
    // The message of a failed check of the choices, or empty when they are fine.
    virtual QString checkChoices() { return {}; }
    // Calls the report procedure with the choices.
    virtual void runReport() = 0;

    // A label and a drop-down list that takes no typing but searches by typed keys (unless
    // `typeAhead` is false).
    QComboBox *addList(const char *name, const QString &caption, int left, int top, int width, bool typeAhead = true);
    // A caption label named "lbl" + `name`.
    QLabel *addCaption(const char *name, const QString &caption, int left, int top, int width);
    // A hidden companion list of record numbers (item data), filled in step with its list.
    QListWidget *addHiddenList(const char *name);
    static void fillHiddenNumbers(QListWidget *list, const QList<qint32> &numbers);
    // The companion numbers of the ticked entries of `list`, in list order.
    static QList<qint32> checkedNumbers(const QListWidget *list, const QListWidget *numbers);
    // Fills a list with record numbers, as the list's texts and as item data, nothing chosen.
    static void fillNumbers(QComboBox *list, const QList<qint32> &numbers);
    // The chosen entry's number (the item data at the chosen index), or 0 when none.
    static qint32 chosenNumber(const QComboBox *list);
    // A list of records with "**All ...**" first, preset to it; `numbers`, when given, are
    // the records' companion numbers (item data; the first entry has none).
    static void fillWithAll(
        QComboBox *list, const QString &allText, const QStringList &entries, const QList<qint32> &numbers = {});
    // True when the list's first entry ("**All ...**") is chosen.
    static bool allChosen(const QComboBox *list);
    // A captioned date picker preset to today, showing the short date.
    QDateEdit *addDatePicker(const char *name, const QString &caption, int left, int top);
    // A list of check boxes; the ticked texts in the list's order.
    QListWidget *addCheckList(const char *name, int left, int top, int width, int height);
    static void fillCheckList(QListWidget *list, const QStringList &entries);
    static QStringList checkedTexts(const QListWidget *list);

private:
    int m_width, m_height;
};
