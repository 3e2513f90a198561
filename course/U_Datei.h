// Opening a file that a program reads whole, such as a course.
#pragma once

#include <optional>
#include <string>

// Opens Path for reading only when it is a regular file, and never blocks
// doing so: a FIFO, device, socket or directory named as a course would hang
// open() or read() for good, or read without end. Returns the open
// descriptor (the caller closes it), or -1 with Error set to a reason
// ("Datei nicht gefunden", "ist ein Verzeichnis", ...) in the user's language.
int OpenRegularFile(const std::string& Path, std::string& Error);

// Path with every link resolved, when that lies inside Folder (its links
// resolved too); none when it lies outside or cannot be resolved. A link
// from a course folder to /etc would otherwise serve or print whatever it
// points at.
std::optional<std::string> ResolveInside(const std::string& Folder, const std::string& Path);
