#pragma once
// Every end of the program closes the database as File > Exit does, so that the database file
// alone holds what was saved: a signal to end (SIGTERM at a logout or a shutdown, SIGHUP when
// its terminal or remote session goes, SIGINT), and the display lost.

#include <QByteArray>

#include <optional>

namespace Endings {

// File > Exit, through the main window where there is one.
void exitApplication();

// SIGTERM, SIGHUP and SIGINT end the program as File > Exit does, once its event loop runs (the
// open windows' unsaved work is lost, as at any such end): the handler only writes the
// signal's number into a pipe that the loop watches. Call once the application exists, before
// the database is opened.
void exitOnSignals();

// For a start without an event loop (the set-up in a terminal, --create-admin): SIGTERM, SIGHUP
// and SIGINT are only noted, and a wait for a line of input (readLine) ends at once; the caller
// then ends as at its own end, closing the database. Call before the database is opened.
void noteSignals();
// The signal that asked the program to end, or 0.
int endingSignal();
// The exit status of a program ending with `status`: after a signal asked it to end, 128 and the
// signal's number, as a shell gives for a program that signal ended.
int exitStatus(int status);
// One line of standard input, without its end (what was typed before the end of input, at the
// end of input); nothing when a signal asked the program to end before the line was whole.
std::optional<QByteArray> readLine();

// The open database is closed (db::close(), which settles the file under the files' turn) also
// where the process ends through exit() without the event loop's end: Qt's X11 platform calls
// exit(1) when its connection to the display breaks. Call once the database is open: the
// handler runs before what was made until then (Qt's own SQL globals among them) is destroyed.
void closeAtExit();

} // namespace Endings
