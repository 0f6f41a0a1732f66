#pragma once
// Every end of the program closes the database as File > Exit does, so that the database file
// alone holds what was saved: a signal to end (SIGTERM at a logout or a shutdown, SIGHUP when
// its terminal or remote session goes, SIGINT), and the display lost.

namespace Endings {

// File > Exit, through the main window where there is one.
void exitApplication();

// SIGTERM, SIGHUP and SIGINT end the program as File > Exit does, once its event loop runs (the
// open windows' unsaved work is lost, as at any such end): the handler only writes the
// signal's number into a pipe that the loop watches. Call once the application exists, before
// the database is opened.
void exitOnSignals();

// The open database is closed (db::close(), which settles the file under the files' turn) also
// where the process ends through exit() without the event loop's end: Qt's X11 platform calls
// exit(1) when its connection to the display breaks. Call once the database is open: the
// handler runs before what was made until then (Qt's own SQL globals among them) is destroyed.
void closeAtExit();

} // namespace Endings
