#pragma once
// A second workstation in a child process (ChildProcess.h): the database its connection text
// names opened as start-up opens it, the main window shown, logged in as an administrator, every
// message box answered OK; all of it undone when it goes.

#include "Fixture.h"
#include "db/Database.h"
#include "shell/MDI.h"
#include "platform/MessageBox.h"
#include "shell/core/MainMod.h"

#include <QDir>

namespace fx {

class ChildWorkstation {
public:
    ChildWorkstation(const QString &connectText, const QString &login)
    {
        MainMod::ConnectText = connectText;
        MainMod::OpenDatabase(QDir::currentPath());
        m_mdi = new MDI;
        m_mdi->show();
        fx::loginAs(QStringLiteral("Admin"), {}, login);
        m_msgs.answerAll(Msg::Answer::OK);
    }
    ~ChildWorkstation()
    {
        MainMod::Exiting = true;
        delete m_mdi;
        db::close();
        fx::resetState();
    }
    ChildWorkstation(const ChildWorkstation &) = delete;
    ChildWorkstation &operator=(const ChildWorkstation &) = delete;

protected:
    // Before each step: the messages of the step before forgotten, every box answered OK.
    void nextStep()
    {
        m_msgs.clear();
        m_msgs.answerAll(Msg::Answer::OK);
    }

    MDI *m_mdi = nullptr;
    fx::ScriptedMessages m_msgs;
};

} // namespace fx
