#pragma once

// A file name of the window (QString) as the native path the core takes, and back: the bytes of the
// file system, whatever the locale makes of them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>

namespace quorrel {

inline std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

inline QString FromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace quorrel
