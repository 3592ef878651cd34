#pragma once
// The session log: what the wizard did to the register, for the service engineer afterwards.
// One UTF-8 text file a day ("session-2026-12-21.log") in a folder of the user's data folder,
// one line an event: "14:07:09.123 5f3a9c1e [драйвер 1] ReadTable TableNumber=14 ... -> 0 ...",
// the time, the session's id and the event. Wizards started side by side share the day's file;
// the id tells their lines apart, and each start begins with a header line (LogSessionStart).
// The files of the last 30 days are kept. Lines are buffered and written at each page change, at
// exit and when the buffer grows large; only whole lines reach the file, and lines a write
// could not take (a full disk) are written again at the next flush. The log file is only ever a
// regular file: anything else in its place leaves the wizard without a log, as a failed write.
// Safe to use from any thread.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// <user's data folder>/log.
QString DefaultSessionLogFolder();
// Opens the log in AFolder (created when missing) and removes the day files older than the
// last 30 days. A folder that cannot be created is remembered as the error; the wizard runs on.
void OpenSessionLog(const QString &AFolder);
// Writes what is buffered and closes the log; later lines are dropped.
void CloseSessionLog();
bool SessionLogOpen();
// The folder of the open log; empty when none is open.
QString SessionLogFolder();
// The last failure to write the log, with the system's reason ("" after a good write).
QString SessionLogError();

// One event, stamped with the time and the session's id: AText follows them and a blank.
void LogSession(const QString &AText);
// The id of this run of the program: 8 hexadecimal digits, random, the same on every line.
QString SessionLogId();
// The header line of a start: "[сеанс] начат <date> <time> <UTC offset>, <AProgram>,
// пользователь <OS user>, компьютер <host name>, процесс <process id>, сеанс <id>".
void LogSessionStart(const QString &AProgram);
// Qt's own warnings, errors and fatal errors (qWarning, qCritical, qFatal) go into the log as
// "[Qt] ..." lines besides where they went before (the error output).
void InstallSessionLogMessageHandler();
// Writes the buffered lines to their day files.
void FlushSessionLog();
// The same, and through to the disk: before and after a command that cannot be undone, so that a
// kill or a power loss leaves in the log what was sent and whether the register answered.
void SyncSessionLog();

// The file name of a day's log.
QString SessionLogFileName(const QDate &ADay);
// A string value as the log shows it: in double quotes, with \" \\ \r \n \t escaped and every
// other control character or line separator as \uXXXX, so that every event stays on one line.
QString SessionLogQuoted(const QString &AValue);
// A message text on one line: line breaks and tabs escaped as above, no quotes.
QString SessionLogOneLine(const QString &AText);

// The clock of the log's time stamps and day files (tests set their own; nullptr brings back
// the real one).
void SetSessionLogClock(std::function<QDateTime()> AClock);
