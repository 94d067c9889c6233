#pragma once
#include <string>

namespace qvtest {

// An access control list in getfacl's short form, "u::rw-,u:64105:rw-,g::r--,
// m::rw-,o::---", as the system keeps it, and back ("" for none).
std::string ListBytes(const std::string& text);
std::string ListOf(const std::string& path, const char* attribute = "system.posix_acl_access");

// A file's owner, group, permissions and access list, as "uid:gid 0640 u::rw-,...".
std::string AccessOf(const std::string& path);

// Gives the file the list, or a folder its default list; false where its
// file system takes none, refused then saying why.
bool SetList(const std::string& path, const std::string& text, std::string& refused,
             const char* attribute = "system.posix_acl_access");

} // namespace qvtest
