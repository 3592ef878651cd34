#pragma once
// The few system calls behind the wizard's files: opening only a regular file without
// waiting (a FIFO would block the open for good), writing a file through to the disk, and the
// system's reason for a failure in Russian. A handle is a C runtime file descriptor on every
// system, so that QFile can take it over as well.

#include <QString>

// The system's reason for the error number AError ("нет места на диске"), with the system's
// own words for the numbers the wizard does not name itself.
QString SystemErrorText(int AError);

// Opens AFileName for reading (AAppend false) or for appending, creating it with mode 0600
// (AAppend true), without blocking and without following a symbolic link in the last place
// when ANoFollow is set. Gives the handle, or -1 with the problem in Russian in AProblem:
// "файл не найден", "это папка, а не файл", "это не обычный файл (устройство, канал или
// сокет)" or the system's reason. The handle is left blocking for the reads and writes.
int OpenRegularFile(const QString &AFileName, bool AAppend, bool ANoFollow, QString *AProblem);

// The size of the file open on AHandle, or -1.
qint64 OpenFileSize(int AHandle);

// Adds ASize bytes of AData at the end of the file opened for appending on AHandle. Gives how
// many reached the file; fewer than ASize with the system's reason in AProblem.
qint64 AppendToFile(int AHandle, const char *AData, qint64 ASize, QString *AProblem);

// Cuts the file open on AHandle to ASize bytes.
bool TruncateFile(int AHandle, qint64 ASize);

void CloseFile(int AHandle);

// Writes AData through to the disk on AHandle; false with the system's reason in AProblem.
bool SyncFile(int AHandle, QString *AProblem);

// The system call SyncFile makes (fdatasync); a test puts one that fails in its place
// (nullptr brings back the system's). It gives 0, or -1 with errno set.
using TSyncFileCall = int (*)(int AHandle);
void SetSyncFileCall(TSyncFileCall ACall);
