#pragma once

#include "model/FSFile.h"

#include <QString>
#include <memory>
#include <variant>
#include <vector>

class FilesystemObject;

// One folder, with its whole listing below it.
struct FSDirectory
{
    QString name; // last path component
    QString path; // plain file-system path, no trailing "/"
    std::vector<FilesystemObject> files;

    // By path alone.
    bool operator==(const FSDirectory &other) const;
    bool operator!=(const FSDirectory &other) const { return !(*this == other); }
};

size_t qHash(const FSDirectory &directory, size_t seed = 0);

// An item of a listing: a file or a folder.
class FilesystemObject
{
public:
    FilesystemObject(FSFile file) : m_value(std::move(file)) {}
    FilesystemObject(FSDirectory directory) : m_value(std::move(directory)) {}

    bool isFile() const { return std::holds_alternative<FSFile>(m_value); }
    bool isDirectory() const { return std::holds_alternative<FSDirectory>(m_value); }
    const FSFile &file() const { return std::get<FSFile>(m_value); }
    FSFile &file() { return std::get<FSFile>(m_value); }
    const FSDirectory &directory() const { return std::get<FSDirectory>(m_value); }
    FSDirectory &directory() { return std::get<FSDirectory>(m_value); }
    // nullptr when the item is of the other kind.
    const FSFile *asFile() const { return std::get_if<FSFile>(&m_value); }
    const FSDirectory *asDirectory() const { return std::get_if<FSDirectory>(&m_value); }

    QString name() const;
    QString path() const;
    void setName(const QString &name);
    void setPath(const QString &path);

    // Same kind, and equal by that kind's rule.
    bool operator==(const FilesystemObject &other) const { return m_value == other.m_value; }
    bool operator!=(const FilesystemObject &other) const { return !(*this == other); }

private:
    std::variant<FSFile, FSDirectory> m_value;
};

size_t qHash(const FilesystemObject &object, size_t seed = 0);

using Listing = std::vector<FilesystemObject>;
// A listing handed on without a copy: whoever holds one only reads it.
using SharedListing = std::shared_ptr<const Listing>;
