#pragma once

#include "support/Wine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace orvalis::testing {

// A file's path as Debian's programs see it.
inline QString ToolPath(const QString& path) {
    return QString::fromStdString(HostPath(QDir::toNativeSeparators(path).toStdString()));
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one of Debian's programs on files; false when it does not run or fails. Named by their Unix
// path, which Wine also starts for the Windows test programs; the files' paths are given as the program
// sees them, and it writes its results to files. Wine does not wait for a Unix program (its process
// ends at once for a Windows program), so there a shell runs it and writes its exit status to a file
// that the test waits for.
inline bool RunDebianTool(const QString& program, const QStringList& arguments) {
#ifdef _WIN32
    QTemporaryDir dir;
    const QString status = dir.filePath("status");
    QString command = "/usr/bin/sh -c \"m=$0; \\\"$@\\\"; echo $? >\\\"$m\\\"\" \"" + ToolPath(status) +
                      "\" \"/usr/bin/" + program + '"';
    for (QString argument : arguments)
        command += " \"" + argument.replace('"', "\\\"") + '"';
    std::wstring line = command.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int waited = 0; waited < 3000; ++waited) {
        const QByteArray code = ReadAll(status).trimmed();
        if (!code.isEmpty()) return code == "0";
        Sleep(10);
    }
    return false;
#else
    QProcess tool;
    tool.start("/usr/bin/" + program, arguments);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
#endif
}

// The text of a PDF file, its pages apart, as pdftotext (poppler-utils) reads it.
inline QStringList PdfPages(const QString& pdf) {
    QTemporaryDir dir;
    const QString text = dir.filePath("texto.txt");
    if (!RunDebianTool("pdftotext", {"-layout", ToolPath(pdf), ToolPath(text)})) return {};
    return QString::fromUtf8(ReadAll(text)).split('\f', Qt::SkipEmptyParts);
}

// The pictures of a PDF file, one line each after two heading lines, as pdfimages lists them.
inline QStringList PdfImageLines(const QString& pdf) {
    QTemporaryDir dir;
    const QString list = dir.filePath("lista.txt");
    // pdfimages lists on its standard output only: a shell sends it to a file.
    if (!RunDebianTool("sh", {"-c", "pdfimages -list \"$0\" >\"$1\"", ToolPath(pdf), ToolPath(list)}))
        return {};
    return QString::fromUtf8(ReadAll(list)).split('\n', Qt::SkipEmptyParts);
}

// One part of a zip file (a workbook's sheet), as unzip reads it.
inline QByteArray ZipPart(const QString& zip, const QString& part) {
    QTemporaryDir dir;
    if (!RunDebianTool("unzip", {"-o", "-q", ToolPath(zip), part, "-d", ToolPath(dir.path())})) return {};
    return ReadAll(dir.filePath(part));
}

} // namespace orvalis::testing
