// MakerInfo: the maker's details fixed at build time (web site, contact, version) and the
// About text made from them. The values come from the build's settings RANKDESK_WEB_HOST,
// RANKDESK_WEB_URL, RANKDESK_EMAIL and RANKDESK_VERSION, read in MakerInfo.cpp alone.
//
// Stateless: the texts returned as char pointers are string literals, valid for the whole
// process; aboutText() returns its own copy.
#pragma once

#include <string>

namespace ui {

const char* programName();
const char* programVersion();
const char* makerWebHost();  // the link's caption
const char* makerWebUrl();   // the link's target
const char* makerEmail();

// The About box: name and version, what the program is, the web address, the contact e-mail,
// one per line, in Windows-1252.
std::string aboutText();

}  // namespace ui
