#pragma once
// Boxes Qt shows by itself (not through the program's message service), answered as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace fx {

// While it lives: each question Qt asks ("... already exists. Do you want to overwrite it?",
// "Are you sure you want to delete ...?") is noted and answered Yes (or its default button);
// with a file, a file dialog takes that file.
class QtBoxAnswers {
public:
    explicit QtBoxAnswers(const QString &file = {})
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, file] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                m_texts << box->text();
                QAbstractButton *yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->defaultButton())->click();
            } else if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && !file.isEmpty()) {
                // Into the file's folder, its name typed: selectFile leaves the name box as
                // it is once the box has the focus, and the dialog then opens the folder.
                dialog->selectFile(file);
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(QFileInfo(file).fileName());
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        m_timer.start();
    }
    QStringList texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

} // namespace fx
