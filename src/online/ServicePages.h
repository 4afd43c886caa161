// The online service's pages besides uploads: registration, the media
// organiser, the user's web page, the knowledge base, the service links
// with the account's parameters, the video plug-ins page and files sent to
// the service. Each builds a bridge for its one call.
#pragma once

#include "explorer/album/AlbumInterfaces.h"

#include <string>

class COrvexKeb;

// The service links' kinds: web site, blog, and the shops and services.
constexpr int kServiceLinkWebsite = 6, kServiceLinkBlog = 8;

// The stored login of the service and its connection parameters; true when
// the component gave both.
bool LoadServiceConnection(COrvexKeb& bridge, int service, zqkeb::KebCredentials* login,
                           zqkeb::KebLoginParameters* connection);
// The connection parameters appended to the address: only to an https
// address or one on this machine, where they cannot be read on the way.
std::string WithConnectionParameters(const std::string& address, const zqkeb::KebLoginParameters& connection);

// The service's media organiser for the album account.
void OpenOnlineVandrel();
// The registration page: the address, else the link KEBRegisterURL.
void OpenRegisterPage(const char* address);
// Sends the file to the address through the component; the success or
// failure message (when not empty) tells the user. True unless it failed.
bool SendFileThroughComponent(const char* file, const char* address, const char* success, const char* failure);
// The user's web page dialog.
void OpenMyWebPage();
// The video plug-ins page with the product and its version.
void OpenVideoPluginsPage();
// The knowledge base on the page of the kind; kind 1 asks for a search term.
void OpenKnowledgeBase(int kind);
// The service link of a kind (6, 8, 10 to 14) with the account's parameters.
void OpenServiceLink(int kind);
