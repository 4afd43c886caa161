// The online album component over HTTP(S): the service answers lists as
// lines of tab-separated fields, texts percent-encoded; the session is a
// token the login gives. Credentials live in an owner-only file of the
// user's configuration folder, never anywhere else.
#include "explorer/album/KebInterfaces.h"

#include "explorer/album/BrowserInterfaces.h"

#include "core/ProgramLaunch.h"
#include "platform/net/HttpUpload.h"
#include "platform/shell/Shell.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace zqkeb {

namespace {

// 4 MiB, or 4194304 bytes, the limit for an answer unless the caller of Exchange names another.
constexpr size_t kMaxListBytes = 4 << 20;
// 2 GiB. The shift starts from a size_t because 2147483648 does not fit a 32-bit int.
constexpr size_t kMaxFileBytes = size_t{1} << 31;
constexpr long kTimeoutSeconds = 120;
constexpr long kFileBufferBytes = 256 << 10;

// The status stays 0 when no HTTP answer came at all, be it a refused address, a missing handle or
// a failed transfer. Ok() is false for these too, so callers need no second check.
struct Answer {
    long status = 0;
    std::string body;
    std::string contentType;
    bool Ok() const { return status >= 200 && status < 300; }
};

// Where an answer's body goes: into memory, or (a file's bytes) straight
// into an open file as they arrive.
struct Sink {
    std::string* body;
    size_t maxBytes;
    // A negative number sends the bytes to body. Otherwise they go to this descriptor, which the
    // caller of Exchange opens and closes.
    int file = -1;
    size_t received = 0;
};

// libcurl calls this for each piece of a body. A return other than the number of bytes offered
// fails the transfer, and Exchange then leaves the status at 0. The limit counts all pieces
// together, so an answer that does not state its length is bounded as well.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // With 4194000 bytes received and a limit of 4194304, a piece of 400 bytes is refused whole;
    // none of it is stored.
    if (sink->received + bytes > sink->maxBytes)
        return 0; // ends the transfer
    sink->received += bytes;
    if (sink->file < 0) {
        sink->body->append(data, bytes);
        return bytes;
    }
    // write may take only part of a piece, so the loop goes on from done. An interrupted call is
    // repeated, while a result of 0 counts as a failure and keeps the loop from running forever.
    for (size_t done = 0; done < bytes;) {
        const ssize_t written = write(sink->file, data + done, bytes - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return 0;
        done += static_cast<size_t>(written);
    }
    return bytes;
}

// The program's answers while a file comes in: its bytes so far against
// its size, and whether to go on.
struct Progress {
    IZqKEBCB_SyncInfo* sync = nullptr;
    // Starts below any real count, so the first call with a known size is reported even when it
    // stands at 0 bytes.
    curl_off_t reported = -1;
};

// libcurl goes on when this returns 0 and aborts the transfer on any other value, so a failing
// answer from the program becomes 1.
int ReportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* progress = static_cast<Progress*>(user);
    // While nothing new came (or the size is not known yet) the program is
    // only asked whether to go on: a stalled transfer still stops.
    if (total <= 0 || received == progress->reported)
        return SUCCEEDED(progress->sync->CheckContinue(0, 0)) ? 0 : 1;
    progress->reported = received;
    // The answers count in 32 bits: a larger file is reported in proportion.
    while (total > INT32_MAX) {
        // Both numbers are halved together, which keeps their ratio: 1000000000 of 3000000000
        // bytes is reported as 500000000 of 1500000000.
        total >>= 1;
        received >>= 1;
    }
    return SUCCEEDED(progress->sync->CheckContinuePaint(static_cast<int32_t>(received), static_cast<int32_t>(total)))
               ? 0
               : 1;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user)
{
    // fread counts items and libcurl expects bytes, hence the multiplication. The 0 at the end of
    // the file ends the upload.
    return std::fread(buffer, size, count, static_cast<FILE*>(user)) * size;
}

// Tabs, line ends, percent signs and ampersands are all encoded, so the result can stand as one
// field of a line or one value in a query: "a b&c" becomes "a%20b%26c". The text is copied because
// libcurl's own buffer has to go back through curl_free.
std::string Escaped(const std::string& text)
{
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

std::string Unescaped(const std::string& text)
{
    int length = 0;
    char* plain = curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length);
    // The length comes from libcurl, not from a search for the closing zero, since decoded text
    // may itself contain a zero byte.
    std::string result = plain ? std::string(plain, static_cast<size_t>(length)) : "";
    curl_free(plain);
    return result;
}

// https to any host with its certificate checked; plain http only to the
// local machine.
bool IsPermittedAlbumAddress(const std::string& url)
{
    if (url.rfind("https://", 0) == 0)
        return true;
    const std::string local = "http://127.0.0.1";
    return url.rfind(local, 0) == 0 &&
           (url.size() == local.size() || url[local.size()] == ':' || url[local.size()] == '/');
}

// The connections to the service stay open between requests, for every
// thread of the program: a run of many small calls (an item's information,
// then its file) pays for one connection instead of one each.
CURLSH* SharedConnections()
{
    // One mutex for each kind of shared data. Being static, the array is reachable from lambdas
    // without a capture, and only such lambdas turn into the plain function pointers that
    // curl_share_setopt takes.
    static std::mutex locks[CURL_LOCK_DATA_LAST];
    // Made once, on the first call. If that fails the pointer stays null for good and Exchange
    // works without sharing.
    static CURLSH* share = [] {
        CURLSH* made = curl_share_init();
        if (!made)
            return made;
        curl_share_setopt(
            made, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void*) { locks[data].lock(); });
        curl_share_setopt(
            made, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void*) { locks[data].unlock(); });
        curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        return made;
    }();
    return share;
}

// Each thread keeps its transfer handle from request to request (it is
// reset before each), and with it the handle's own set-up.
CURL* ThreadTransferHandle()
{
    struct Handle {
        CURL* curl = nullptr;
        // Runs when the handle's thread ends.
        ~Handle()
        {
            if (curl)
                curl_easy_cleanup(curl);
        }
    };
    thread_local Handle handle;
    // A reset clears the options but keeps the open connections. Exchange therefore sets every
    // option it needs each time, and no header, body or file of the last request carries over.
    if (handle.curl)
        curl_easy_reset(handle.curl);
    else
        handle.curl = curl_easy_init();
    return handle.curl;
}

// One request to the service. A body to post, or a file to put.
Answer Exchange(const std::string& method, const std::string& url, const std::string& token,
                const std::string* post = nullptr, FILE* upload = nullptr, size_t maxBytes = kMaxListBytes,
                IZqKEBCB_SyncInfo* reportTo = nullptr, int bodyFile = -1)
{
    // libcurl's global set-up has to come before the first handle, and several threads may arrive
    // here at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Answer answer;
    // A refused address hands back the empty answer with status 0, without touching the network.
    if (!IsPermittedAlbumAddress(url))
        return answer;
    CURL* curl = ThreadTransferHandle();
    if (!curl)
        return answer;
    curl_slist* headers = nullptr;
    const std::string authorization = "Authorization: Bearer " + token;
    // Requests made before a login pass an empty token and send no authorization header.
    if (!token.empty())
        headers = curl_slist_append(headers, authorization.c_str());
    if (upload)
        headers = curl_slist_append(headers, "Expect:"); // no wait for a go-ahead
    // libcurl keeps only pointers to the sink, the headers and the progress record, so all three
    // have to live until curl_easy_perform returns.
    Sink sink{&answer.body, maxBytes, bodyFile};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (CURLSH* share = SharedConnections())
        curl_easy_setopt(curl, CURLOPT_SHARE, share);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 also checks that the certificate names the host; the line before checks who
    // issued it.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Covers the whole request from connecting to the last byte, so a large file too has to be
    // complete within these 120 seconds.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, which do not go together with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A file comes in large pieces: fewer reads from the socket and writes to the file.
    if (bodyFile >= 0)
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kFileBufferBytes);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (post) {
        // libcurl does not copy the body, so the caller's string must last until the transfer is
        // done. The explicit size below also lets an empty string be sent as a body of 0 bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(post->size()));
    } else if (upload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFromFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, upload);
        struct stat status {};
        // The size lets libcurl announce the length. If it cannot be found, the upload still goes
        // ahead with the length unknown.
        if (fstat(fileno(upload), &status) == 0)
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(status.st_size));
    }
    Progress progress{reportTo};
    if (reportTo) {
        // libcurl calls the progress function only when this option is 0.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    }
    // The three named methods follow from the options above: a body makes a POST, an upload a PUT
    // and neither a GET. Another method, such as DELETE, has to be named. A POST without a body
    // pointer would go out as a GET, which is why callers pass an empty string.
    if (method != "GET" && method != "POST" && method != "PUT")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        // The text belongs to the handle and is null when the service sent no type, so it is
        // copied before the handle's next use.
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        answer.contentType = type ? type : "";
    } else {
        // Part of the body may have arrived before the failure; it is dropped so that it cannot
        // pass for an answer. Bytes already written to a file stay there for the caller to remove.
        answer.body.clear();
    }
    // The handle lives on after this call, so its pointer to the list is taken out before the list
    // is freed.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return answer;
}

// Lines are split before the fields are decoded, so an encoded tab stays inside its text: "a%09b"
// is one field. Empty lines are dropped, and a line that is kept has at least one field, which
// lets callers read the first field of a row without a check. An empty field in the middle counts.
std::vector<std::vector<std::string>> Lines(const std::string& body)
{
    std::vector<std::vector<std::string>> lines;
    for (size_t at = 0; at < body.size();) {
        // A failed find returns the largest size_t, which min turns into the end of the body; the
        // last line needs no line end.
        const size_t end = std::min(body.find('\n', at), body.size());
        if (end > at) {
            std::vector<std::string>& fields = lines.emplace_back();
            // Fields are separated by tabs; a tab at the end starts no field.
            for (size_t field = at; field < end;) {
                const size_t tab = std::min(body.find('\t', field), end);
                fields.push_back(Unescaped(body.substr(field, tab - field)));
                field = tab + 1;
            }
        }
        at = end + 1;
    }
    return lines;
}

// A missing field and a text that is no number both give 0, so rows shorter than expected need no
// check by the caller.
int32_t Number(const std::vector<std::string>& fields, size_t at)
{
    return at < fields.size() ? static_cast<int32_t>(std::strtol(fields[at].c_str(), nullptr, 10)) : 0;
}

// As Number, but in 64 bits, for file sizes and times that can pass the 32-bit range.
uint64_t Wide(const std::vector<std::string>& fields, size_t at)
{
    return at < fields.size() ? std::strtoull(fields[at].c_str(), nullptr, 10) : 0;
}

// The capacity must be at least 1, because capacity - 1 would wrap around at 0. Longer text is cut
// without notice: 40 bytes into a field of 30 leave 29 and the closing zero.
void CopyText(char* target, size_t capacity, const std::string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

std::string CredentialFile()
{
    char folder[MAX_PATH] = {};
    // Without the folder the name is empty; ReadLogins then finds nothing and WriteLogins refuses.
    if (SHGetFolderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder) != S_OK)
        return {};
    const std::string tev = std::string(folder) + "/tev4";
    // The result is not looked at, since the folder usually exists already; a real failure shows
    // when the file in it is opened.
    mkdir(tev.c_str(), 0700);
    return tev + "/album-credentials";
}

// The store: a line per service, its key, e-mail address, password,
// nickname and identifier, each escaped.
using LoginLines = std::map<std::string, std::vector<std::string>>;

LoginLines ReadLogins()
{
    LoginLines logins;
    // A file that does not exist yet reads as an empty store, not as an error.
    std::ifstream in(CredentialFile());
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        // Lines would lose an empty last field. Here a login without nickname and identifier still
        // gives five fields, the last two empty, and passes the count below.
        for (size_t start = 0;;) { // empty fields count, the last one too
            const size_t tab = line.find('\t', start);
            fields.push_back(Unescaped(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Only complete lines are taken, so each entry of the map holds exactly four texts.
        // LoadCredentials relies on this when it reads positions 0 to 3 without a check.
        if (fields.size() == 5)
            logins[fields[0]] = {fields.begin() + 1, fields.end()};
    }
    return logins;
}

// Only the owner reads and writes it; made so before a byte is written,
// and put in place whole.
bool WriteLogins(const LoginLines& logins)
{
    const std::string file = CredentialFile();
    if (file.empty())
        return false;
    const std::string temporary = file + ".new";
    // A temporary file left over from an earlier run is emptied and used again; a symbolic link
    // under its name makes the call fail.
    int fd = open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only for a file it creates. A leftover one keeps its old mode,
    // so it is set again here.
    fchmod(fd, 0600);
    std::string text;
    // The key and its four texts make the five fields that ReadLogins asks for.
    for (const auto& [key, fields] : logins) {
        text += Escaped(key);
        for (const std::string& field : fields)
            text += "\t" + Escaped(field);
        text += "\n";
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    std::fill(text.begin(), text.end(), '\0');
    close(fd);
    // The old store is replaced only after every byte was written; a short write leaves it as it
    // was.
    return written && rename(temporary.c_str(), file.c_str()) == 0;
}

// Reads at most 128 bytes, the size of the key buffer in LogInToService, and so needs no closing
// zero there. A null key gives an empty text.
std::string KeyText(const uint8_t* key)
{
    const auto* text = reinterpret_cast<const char*>(key);
    return text ? std::string(text, strnlen(text, 128)) : std::string();
}

// Reads the whole store, replaces one entry and writes everything back, which keeps the logins of
// the other services. The order of the four texts has to match LoadCredentials. A text that fills
// its field without a closing zero is taken up to the 512 bytes.
bool StoreCredentials(const std::string& key, const KebCredentials& credentials)
{
    LoginLines logins = ReadLogins();
    logins[key] = {std::string(credentials.email, strnlen(credentials.email, 512)),
                   std::string(credentials.password, strnlen(credentials.password, 512)),
                   std::string(credentials.nickname, strnlen(credentials.nickname, 512)),
                   std::string(credentials.fourth, strnlen(credentials.fourth, 512))};
    return WriteLogins(logins);
}

// When the key is unknown the record is left untouched. When it is found the four texts are filled
// in, but the record's size stays as the caller set it.
bool LoadCredentials(const std::string& key, KebCredentials& credentials)
{
    const LoginLines logins = ReadLogins();
    const auto found = logins.find(key);
    if (found == logins.end())
        return false;
    CopyText(credentials.email, sizeof credentials.email, found->second[0]);
    CopyText(credentials.password, sizeof credentials.password, found->second[1]);
    CopyText(credentials.nickname, sizeof credentials.nickname, found->second[2]);
    CopyText(credentials.fourth, sizeof credentials.fourth, found->second[3]);
    return true;
}

bool DeleteCredentials(const std::string& key)
{
    LoginLines logins = ReadLogins();
    // A login that is not there counts as deleted, and the file is not written for it.
    return logins.erase(key) == 0 || WriteLogins(logins);
}

// The service's address the program names (its application information),
// for the service texts asked before any login.
std::string ProgramServiceAddress(IUnknown* callback)
{
    // Each failure, from a missing callback to a failing call, ends in an empty address, which the
    // callers take as having no service to ask.
    void* found = nullptr;
    if (!callback || FAILED(callback->QueryInterface(IID_IZqKEBCB_ApplicationInfo, &found)) || !found)
        return {};
    auto* application = static_cast<IZqKEBCB_ApplicationInfo*>(found);
    auto info = std::make_unique<KebApplicationInfo>();
    info->size = sizeof *info;
    std::string address;
    if (SUCCEEDED(application->GetApplicationInfo(info.get())))
        address = std::string(info->serviceAddress, strnlen(info->serviceAddress, sizeof info->serviceAddress));
    application->Release();
    // Callers add paths that begin with a slash, so those at the end are taken off.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

// The service number of a key GetServiceKey made, or -1.
int ServiceOfKey(const std::string& key)
{
    const std::string prefix = "album-service-";
    // At most six digits are accepted, so atoi cannot overflow. "album-service-12" gives 12, while
    // the bare prefix, "album-service-1x" and a number of seven digits give -1.
    if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size() ||
        key.find_first_not_of("0123456789", prefix.size()) != std::string::npos || key.size() > prefix.size() + 6)
        return -1;
    return std::atoi(key.c_str() + prefix.size());
}

HRESULT OpenServicePage(const std::string& address) { return OpenWebAddress(address.c_str()) ? S_OK : E_FAIL; }

// One login session behind five interfaces. Login sets m_base and m_token, which the album calls
// put into their requests, and Logout drops the token. Each count call fetches a list and keeps
// it, and the matching entry call reads from that list without asking the service, so the count
// has to come first. Service texts, by contrast, are fetched from the address the program names
// and need no login.
class AlbumComponent final : public IZqKEBAlbumAccess,
                             public IZqKEBAccounts,
                             public IZqKEBCommunity,
                             public IZqKEBWebAccess,
                             public IZqKEBKnowledge {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IUnknown gets the same base as IZqKEBAlbumAccess each time, because COM callers compare
        // these pointers to tell whether two interfaces belong to one object. The casts matter:
        // each base can lie at a different address within the object.
        if (iid == IID_IZqKEBAlbumAccess || iid == IID_IUnknown)
            *object = static_cast<IZqKEBAlbumAccess*>(this);
        else if (iid == IID_IZqKEBAccounts)
            *object = static_cast<IZqKEBAccounts*>(this);
        else if (iid == IID_IZqKEBCommunity)
            *object = static_cast<IZqKEBCommunity*>(this);
        else if (iid == IID_IZqKEBWebAccess)
            *object = static_cast<IZqKEBWebAccess*>(this);
        else if (iid == IID_IZqKEBKnowledge)
            *object = static_cast<IZqKEBKnowledge*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The result of the decrement is kept, since m_references is gone once the object is
        // deleted.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Login(IZqKEBCB_SyncInfo* sync, const char* address, const char* email, const char* password) override
    {
        if (!address || !email || !password)
            return E_INVALIDARG;
        // The parameters of the address stay behind the path the login adds.
        const std::string whole = address;
        // The address may carry parameters: base/?x=1 gives m_base "base" and the request
        // base/login?x=1. Without a question mark, substr takes the whole address.
        const size_t query = whole.find('?');
        m_base = whole.substr(0, query);
        while (!m_base.empty() && m_base.back() == '/')
            m_base.pop_back();
        const std::string body = "email=" + Escaped(email) + "&password=" + Escaped(password);
        Answer answer = Exchange("POST", m_base + "/login" + (query == std::string::npos ? "" : whole.substr(query)),
                                 "", &body);
        // Refused credentials get a code of their own, because LogInToService asks the user again
        // for that one only.
        if (!answer.Ok())
            return answer.status == 401 || answer.status == 403 ? E_ACCESSDENIED : E_FAIL;
        m_token = Lines(answer.body).empty() ? "" : Lines(answer.body)[0][0];
        // Kept without AddRef, so the caller must keep the object alive as long as this session
        // uses it.
        m_sync = sync;
        return S_OK;
    }
    HRESULT Logout() override
    {
        if (m_token.empty())
            return S_FALSE;
        Answer answer = Exchange("POST", m_base + "/logout", m_token, &kEmpty);
        // The token goes whatever the service answered; after a failed request the session is over
        // on this side as well.
        m_token.clear();
        m_sync = nullptr;
        return answer.Ok() ? S_OK : E_FAIL;
    }

    HRESULT GetFolderCount(uint32_t* count) override { return List(m_base + "/folders", m_folders, count); }
    HRESULT GetFolderEntry(uint32_t index, KebFolder* folder) override
    {
        const auto* fields = Entry(m_folders, index);
        if (!fields || !folder)
            return E_INVALIDARG;
        folder->id = Number(*fields, 0);
        CopyText(folder->name, sizeof folder->name, fields->size() > 1 ? (*fields)[1] : "");
        folder->albumCount = static_cast<uint32_t>(Number(*fields, 2));
        return S_OK;
    }
    HRESULT GetAlbumCount(int32_t folderId, uint32_t* count) override
    {
        // The folder's slot is made before the request. If that fails, the slot keeps its earlier
        // rows, or stays empty for a new folder.
        return List(m_base + "/folders/" + std::to_string(folderId) + "/albums", m_albums[folderId], count);
    }
    HRESULT GetAlbumEntry(int32_t folderId, uint32_t index, KebAlbum* album) override
    {
        // A folder that was never counted has an empty list here, so each index gives
        // E_INVALIDARG.
        const auto* fields = Entry(m_albums[folderId], index);
        if (!fields || !album)
            return E_INVALIDARG;
        album->id = Number(*fields, 0);
        CopyText(album->name, sizeof album->name, fields->size() > 1 ? (*fields)[1] : "");
        album->folderId = folderId;
        // The third field is a list of numbers: "3,5" puts 3 and 5 into the first two places.
        // Numbers after the tenth are ignored.
        std::istringstream types(fields->size() > 2 ? (*fields)[2] : "");
        std::string type;
        for (int at = 0; at < 10 && std::getline(types, type, ','); ++at)
            album->contentTypes[at] = std::atoi(type.c_str());
        return S_OK;
    }
    HRESULT GetAlbumItemCount(int32_t albumId, uint32_t* count) override
    {
        return List(m_base + "/albums/" + std::to_string(albumId) + "/items", m_items[albumId], count);
    }
    HRESULT GetAlbumItem(int32_t albumId, uint32_t index, KebItem* item) override
    {
        const auto* fields = Entry(m_items[albumId], index);
        if (!fields || !item)
            return E_INVALIDARG;
        FillItem(*fields, *item);
        return S_OK;
    }
    HRESULT GetItemInfo(int32_t itemId, KebItem* item) override
    {
        // The row goes into a list of its own, so this call needs no earlier count and leaves the
        // kept lists alone.
        std::vector<std::vector<std::string>> lines;
        uint32_t count = 0;
        HRESULT result = List(m_base + "/items/" + std::to_string(itemId), lines, &count);
        if (FAILED(result) || count == 0 || !item)
            return FAILED(result) ? result : E_FAIL;
        FillItem(lines[0], *item);
        return S_OK;
    }

    // The path is both input and output. It names the wanted file, or is empty to have a name made
    // in the folder and handed back through the same buffer, whose capacity is pathSize.
    HRESULT FetchItemFile(int32_t, int32_t itemId, const char* folder, int32_t what, char* path,
                          uint32_t pathSize) override
    {
        if (!folder || !path || pathSize == 0 || (what != kFetchFile && what != kFetchThumbnail))
            return E_INVALIDARG;
        // Asked before anything is opened or sent, so a cancelled run leaves no trace for this
        // item.
        if (!Continues())
            return E_ABORT;
        std::string target = path;
        // A new file takes the bytes as they arrive (and goes again if the
        // answer fails); one already there is replaced only by a whole answer.
        const int streamed = target.empty() || target.size() >= pathSize
                                 ? -1
                                 : open(target.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        // A file reports its progress, and the program may stop it midway.
        Answer answer = Exchange(
            "GET", m_base + "/items/" + std::to_string(itemId) + (what == kFetchFile ? "/file" : "/thumbnail"), m_token,
            nullptr, nullptr, kMaxFileBytes, what == kFetchFile ? m_sync : nullptr, streamed);
        if (streamed >= 0) {
            const bool closed = close(streamed) == 0;
            // Collect does not know the status, so the text of an error answer lands in the file
            // too; the file is removed for that reason as well as for a broken transfer.
            if (!answer.Ok() || !closed) {
                unlink(target.c_str());
                return E_FAIL;
            }
            return S_OK;
        }
        if (!answer.Ok())
            return E_FAIL;
        if (target.empty()) {
            // An answer of type image/png for item 42 gives "thumbnail-42.png"; any other type
            // gives ".jpg". The folder is joined without a separator and so has to end with one.
            const bool png = answer.contentType.find("png") != std::string::npos;
            target = std::string(folder) + "thumbnail-" + std::to_string(itemId) + (png ? ".png" : ".jpg");
        }
        // Refused before anything is written, because a shortened name in the buffer would not
        // lead to the file.
        if (target.size() >= pathSize)
            return E_INVALIDARG;
        int fd = open(target.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return E_FAIL;
        const bool written = write(fd, answer.body.data(), answer.body.size()) ==
                             static_cast<ssize_t>(answer.body.size());
        close(fd);
        if (!written)
            return E_FAIL;
        CopyText(path, pathSize, target);
        return S_OK;
    }
    static std::string DateParameter(const KebItem& item)
    {
        const std::string date(item.date, strnlen(item.date, sizeof item.date));
        // Brings its own leading ampersand, so an item without a date adds nothing to the query.
        return date.empty() ? "" : "&date=" + Escaped(date);
    }
    // The bytes come from the path; the item only supplies the name, kind, size and times for the
    // query. It is not changed, and nothing is read from the answer but its status.
    HRESULT UploadFile(int32_t albumId, const char* path, KebItem* item) override
    {
        if (!path || !item)
            return E_INVALIDARG;
        // Asked once, before the file is opened. Exchange gets no progress object here, so the
        // transfer itself runs without further questions.
        if (!Continues())
            return E_ABORT;
        FILE* file = std::fopen(path, "rb");
        if (!file)
            return E_FAIL;
        std::string name(item->name, strnlen(item->name, sizeof item->name));
        Answer answer = Exchange("PUT",
                                 m_base + "/albums/" + std::to_string(albumId) + "/items?name=" + Escaped(name) +
                                     "&kind=" + std::to_string(item->mediaKind) +
                                     "&size=" + std::to_string(item->bytes) + "&time=" + std::to_string(item->time) +
                                     DateParameter(*item),
                                 m_token, nullptr, file);
        // Closed after the exchange, since libcurl reads from it during the transfer.
        std::fclose(file);
        return answer.Ok() ? S_OK : E_FAIL;
    }
    HRESULT DeleteItem(int32_t itemId) override
    {
        return Exchange("DELETE", m_base + "/items/" + std::to_string(itemId), m_token).Ok() ? S_OK : E_FAIL;
    }
    HRESULT CreateAlbum(KebAlbum* album) override
    {
        if (!album)
            return E_INVALIDARG;
        std::string types;
        // Zeros are unused places and are left out: 3, 0, 5 becomes "3,5", the form GetAlbumEntry
        // reads.
        for (int32_t type : album->contentTypes)
            if (type != 0)
                types += (types.empty() ? "" : ",") + std::to_string(type);
        const std::string body = "name=" + Escaped(std::string(album->name, strnlen(album->name, 30))) +
                                 "&types=" + Escaped(types);
        return Exchange("POST", m_base + "/folders/" + std::to_string(album->folderId) + "/albums", m_token, &body).Ok()
                   ? S_OK
                   : E_FAIL;
    }
    HRESULT CreateFolder(KebFolder* folder) override
    {
        if (!folder)
            return E_INVALIDARG;
        const std::string body = "name=" + Escaped(std::string(folder->name, strnlen(folder->name, 30)));
        return Exchange("POST", m_base + "/folders", m_token, &body).Ok() ? S_OK : E_FAIL;
    }

    HRESULT GetCredentials(IZqUserDataCB* callback, KebCredentials* credentials, int32_t, const uint8_t* key, int32_t,
                           int32_t mode) override
    {
        if (!credentials)
            return E_INVALIDARG;
        // The stored login is tried first in the two stored modes. In the refused mode it is
        // passed over, as it would only bring back what the service has just turned down.
        if ((mode == kCredentialsStored || mode == kCredentialsStoredOnly) &&
            LoadCredentials(KeyText(key), *credentials))
            return S_OK;
        if (!callback || mode == kCredentialsStoredOnly)
            return E_FAIL;
        int32_t answer = 0;
        auto service = std::make_unique<KebServiceRecord>();
        // The service's texts are an extra for the question to the user; if they cannot be fetched
        // the callback gets null instead.
        const bool known = SUCCEEDED(GetServiceInfo(callback, service.get(), key));
        HRESULT asked = callback->GetUserData(credentials, &answer, mode, known ? service.get() : nullptr);
        if (FAILED(asked))
            return asked;
        // Written to the store before any login was tried with it. A failure to store is not
        // passed on, because the answer can be used for this session all the same.
        StoreCredentials(KeyText(key), *credentials);
        return S_OK;
    }
    HRESULT DeleteLogin(IZqUserDataCB*, const uint8_t* key) override
    {
        return key && DeleteCredentials(KeyText(key)) ? S_OK : E_FAIL;
    }
    HRESULT StoreLogin(IZqUserDataCB*, const KebCredentials* credentials, const uint8_t* key) override
    {
        // The size tells whether the caller's record has the layout used here; a record of another
        // size is refused before its texts are read.
        if (!credentials || !key || credentials->size != sizeof *credentials)
            return E_INVALIDARG;
        return StoreCredentials(KeyText(key), *credentials) ? S_OK : E_FAIL;
    }
    HRESULT GetServiceInfo(IZqUserDataCB* callback, KebServiceRecord* record, const uint8_t* key) override
    {
        const std::string prefix = "album-service-";
        const std::string name = KeyText(key);
        if (!record || name.rfind(prefix, 0) != 0)
            return E_INVALIDARG;
        const std::string address = ProgramServiceAddress(callback);
        std::vector<std::vector<std::string>> rows;
        // What follows the prefix is escaped before it becomes part of the path, since only the
        // prefix of the key was checked.
        if (address.empty() ||
            FAILED(FetchAlbumRows(address + "/accounts/" + Escaped(name.substr(prefix.size())), &rows)) || rows.empty())
            return E_FAIL;
        record->size = sizeof *record;
        // Texts the service did not send become empty, so all six are set after a success.
        for (size_t at = 0; at < 6; ++at)
            CopyText(record->texts[at], sizeof record->texts[at], at < rows[0].size() ? rows[0][at] : "");
        return S_OK;
    }
    // The client's name, then what the service names for the service and
    // the user of its stored login: its address and further parameters.
    HRESULT GetLoginParameters(IZqUserDataCB* callback, KebLoginParameters* parameters, int32_t, const uint8_t* key,
                               int32_t, int32_t) override
    {
        if (!parameters)
            return E_INVALIDARG;
        // From here on the record is complete with one parameter, which is why the early returns
        // below report success.
        parameters->count = 1;
        CopyText(parameters->parameters[0].name, sizeof parameters->parameters[0].name, "client");
        CopyText(parameters->parameters[0].value, sizeof parameters->parameters[0].value, "tev4 album");
        const int service = ServiceOfKey(KeyText(key));
        const std::string address = ProgramServiceAddress(callback);
        if (service < 0 || address.empty())
            return S_OK;
        auto login = std::make_unique<KebCredentials>();
        std::string user;
        // The nickname is preferred and the e-mail address stands in for it; with no stored login
        // the user stays empty. The text is copied before the record is cleared.
        if (LoadCredentials(KeyText(key), *login))
            user = login->nickname[0] ? login->nickname : login->email;
        std::memset(login.get(), 0, sizeof *login);
        Rows rows;
        if (FAILED(
                FetchAlbumRows(address + "/connections/" + std::to_string(service) + "?user=" + Escaped(user), &rows)))
            return S_OK;
        // Lines of a name and its value; "address" names the address.
        for (const std::vector<std::string>& row : rows) {
            const std::string value = row.size() > 1 ? row[1] : "";
            // The address has a field of its own and takes none of the ten places, so it is
            // accepted even when they are full. Place 0 holds the client, which leaves nine for
            // the service's pairs.
            if (row[0] == "address") {
                CopyText(parameters->address, sizeof parameters->address, value);
            } else if (!row[0].empty() && parameters->count < 10) {
                KebLoginParameter& pair = parameters->parameters[parameters->count++];
                pair.size = sizeof pair;
                CopyText(pair.name, sizeof pair.name, row[0]);
                CopyText(pair.value, sizeof pair.value, value);
            }
        }
        return S_OK;
    }
    HRESULT GetServiceKey(int32_t service, uint8_t* key, uint32_t keySize) override
    {
        if (!key || keySize == 0)
            return E_INVALIDARG;
        // Service 7 becomes "album-service-7", which ServiceOfKey turns back into 7. A buffer that
        // is too small would cut the number, so 128 bytes are used in LogInToService.
        CopyText(reinterpret_cast<char*>(key), keySize, "album-service-" + std::to_string(service));
        return S_OK;
    }

    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }

    HRESULT GetWebPageUrl(char* buffer, uint32_t size) override
    {
        if (!buffer || size == 0)
            return E_INVALIDARG;
        const std::string page = LoggedInPage("/webpage");
        if (page.empty())
            return E_FAIL;
        // The address is given whole or not at all, as a cut one would lead to another page.
        if (page.size() >= size)
            return E_INVALIDARG;
        CopyText(buffer, size, page);
        return S_OK;
    }
    HRESULT OpenVandrel() override
    {
        // Needs a login: without a token List fails, the page is empty and nothing is opened.
        const std::string page = LoggedInPage("/vandrel");
        return page.empty() ? E_FAIL : OpenServicePage(page);
    }

    HRESULT OpenUrl(const char* address, int32_t, int32_t) override
    {
        return address ? OpenServicePage(address) : E_INVALIDARG;
    }
    // The progress goes in percent of the form's bytes; a failing step
    // stops the transfer.
    HRESULT SendFile(const char* address, const char* file, IUnknown* status, int32_t, int32_t) override
    {
        if (!address || !file || !*file)
            return E_INVALIDARG;
        if (!IsPermittedAlbumAddress(address))
            return E_ACCESSDENIED;
        IZqKEBCB_ActionStatusInfo* progress = nullptr;
        if (!status ||
            FAILED(status->QueryInterface(IID_IZqKEBCB_ActionStatusInfo, reinterpret_cast<void**>(&progress))))
            progress = nullptr;
        // Without a progress object the same file is sent with no reports and no way to stop it
        // midway.
        if (!progress)
            return PostFileToAddress(address, file).sent ? S_OK : E_FAIL;
        progress->BeginProgress(100, 0);
        int32_t shown = 0;
        bool stopped = false;
        const HttpUploadResult sent = PostFileToAddress(address, file, "file", 60, [&](int64_t bytes, int64_t total) {
            // 50 of 200 bytes make 25 percent. While the total is unknown this stays at 0, and min
            // keeps a count beyond the total at 100.
            const auto percent = total > 0 ? static_cast<int32_t>(std::min<int64_t>(bytes, total) * 100 / total) : 0;
            // StepProgress gets the difference to what was reported before: going from 25 to 40
            // percent sends 15.
            stopped = FAILED(progress->StepProgress(percent - shown, 0));
            shown = percent;
            return !stopped;
        });
        progress->EndProgress();
        progress->Release();
        // A finished transfer counts as success first; only then is a stop by the program told
        // apart from a failure.
        return sent.sent ? S_OK : stopped ? E_ABORT : E_FAIL;
    }

    // The service names the page of the kind (and, for a search, the text).
    HRESULT Show(int32_t kind, IUnknown* callback, const char* search, int32_t) override
    {
        const std::string address = ProgramServiceAddress(callback);
        Rows rows;
        if (address.empty() ||
            FAILED(FetchAlbumRows(address + "/knowledge?kind=" + std::to_string(kind) +
                                      "&search=" + Escaped(search ? search : ""),
                                  &rows)) ||
            rows.empty() || rows[0].empty())
            return E_FAIL;
        // The first field of the first line is the address to open.
        return OpenServicePage(rows[0][0]);
    }

    // A line per community: its id, name and login service, then pairs of
    // category id and name.
    HRESULT GetCommunities(IUnknown* callback, int32_t, KebCommunity* communities) override
    {
        if (!communities)
            return E_INVALIDARG;
        const std::string address = ProgramServiceAddress(callback);
        Rows rows;
        if (address.empty() || FAILED(FetchAlbumRows(address + "/communities", &rows)))
            return E_FAIL;
        // The table is built anew, so GetCommunityService knows only the communities of the latest
        // answer.
        m_communityServices.clear();
        for (int at = 0; at < kCommunityCount; ++at) {
            KebCommunity& community = communities[at];
            // All kCommunityCount records are cleared and given their size, so the caller's array
            // must hold that many. Those without a line from the service keep the id 0.
            std::memset(&community, 0, sizeof community);
            community.size = sizeof community;
            if (size_t(at) >= rows.size())
                continue;
            const std::vector<std::string>& fields = rows[size_t(at)];
            community.id = Number(fields, 0);
            CopyText(community.name, sizeof community.name, fields.size() > 1 ? fields[1] : "");
            m_communityServices[community.id] = Number(fields, 2);
            // Fields 3 and 4 make category 0, fields 5 and 6 category 1. An id at the end without
            // a name is dropped, and so are pairs after the hundredth.
            for (size_t field = 3, category = 0; field + 1 < fields.size() && category < 100; field += 2, ++category) {
                community.categories[category].id = Number(fields, field);
                CopyText(community.categories[category].name, sizeof community.categories[category].name,
                         fields[field + 1]);
            }
        }
        return S_OK;
    }
    HRESULT Upload(IUnknown* callback, int32_t community, const KebCommunityUpload* upload) override
    {
        if (!upload || upload->size != sizeof *upload)
            return E_INVALIDARG;
        const std::string path(upload->file, strnlen(upload->file, sizeof upload->file));
        int32_t service = 0;
        // The service is known only after GetCommunities has listed the community; before that the
        // upload is refused.
        if (FAILED(GetCommunityService(community, &service)))
            return E_INVALIDARG;
        // The login sets both m_base and m_token for the request below. Later uploads use the same
        // session until Finish ends it.
        if (m_token.empty()) {
            const HRESULT login = LogInToService(this, callback, service, ProgramServiceAddress(callback));
            if (FAILED(login))
                return login;
        }
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return E_FAIL;
        const auto text = [](const char* field, size_t capacity) {
            return Escaped(std::string(field, strnlen(field, capacity)));
        };
        // Only the file's own name is sent: "videos/clip.mp4" goes out as "clip.mp4".
        const size_t slash = path.rfind('/');
        Answer answer = Exchange(
            "PUT",
            m_base + "/communities/" + std::to_string(community) +
                "/videos?name=" + Escaped(slash == std::string::npos ? path : path.substr(slash + 1)) +
                "&title=" + text(upload->title, sizeof upload->title) +
                "&description=" + text(upload->description, sizeof upload->description) +
                "&keywords=" + text(upload->keywords, sizeof upload->keywords) +
                "&category=" + std::to_string(upload->categoryId) + "&private=" + std::to_string(upload->isPrivate),
            m_token, nullptr, file);
        std::fclose(file);
        return answer.Ok() ? S_OK : E_FAIL;
    }
    HRESULT Finish(int32_t community) override
    {
        if (m_token.empty())
            return S_FALSE;
        const bool finished =
            Exchange("POST", m_base + "/communities/" + std::to_string(community) + "/finish", m_token, &kEmpty).Ok();
        // Comes after the finishing request, which still needs the token. Its result is not used,
        // and the next Upload logs in again.
        Logout();
        return finished ? S_OK : E_FAIL;
    }
    HRESULT GetCommunityService(int32_t community, int32_t* service) override
    {
        const auto found = m_communityServices.find(community);
        if (!service || found == m_communityServices.end())
            return E_INVALIDARG;
        *service = found->second;
        return S_OK;
    }

private:
    using Rows = std::vector<std::vector<std::string>>;
    // Its address makes Exchange send a POST with a body of 0 bytes.
    static inline const std::string kEmpty;

    // The rows are replaced only after a good answer, so a failing request leaves an earlier list
    // and the caller's count as they were.
    HRESULT List(const std::string& url, Rows& rows, uint32_t* count)
    {
        if (!count)
            return E_INVALIDARG;
        if (m_token.empty())
            return E_FAIL;
        Answer answer = Exchange("GET", url, m_token);
        if (!answer.Ok())
            return E_FAIL;
        rows = Lines(answer.body);
        *count = static_cast<uint32_t>(rows.size());
        return S_OK;
    }
    static const std::vector<std::string>* Entry(const Rows& rows, uint32_t index)
    {
        // Entries are numbered from 1: with three rows, 1 to 3 are valid, while 0 and 4 give null.
        // The pointer holds until the list is fetched again.
        return index >= 1 && index <= rows.size() ? &rows[index - 1] : nullptr;
    }
    // The order of fields in an item's line is id, name, kind, bytes, time. The item's other
    // members, its date among them, are not touched.
    static void FillItem(const std::vector<std::string>& fields, KebItem& item)
    {
        item.id = Number(fields, 0);
        CopyText(item.name, sizeof item.name, fields.size() > 1 ? fields[1] : "");
        item.mediaKind = Number(fields, 2);
        item.bytes = Wide(fields, 3);
        item.time = Wide(fields, 4);
    }
    // The first field of a page of the logged-in session, or empty.
    std::string LoggedInPage(const std::string& path)
    {
        Rows rows;
        uint32_t count = 0;
        if (FAILED(List(m_base + path, rows, &count)) || rows.empty() || rows[0].empty())
            return {};
        return rows[0][0];
    }
    // The program may stop a long transfer.
    bool Continues() const { return !m_sync || SUCCEEDED(m_sync->CheckContinue(0, 0)); }

    // Starts at 1 for the reference that CreateAlbumComponent hands out.
    std::atomic<ULONG> m_references{1};
    std::string m_base;
    std::string m_token;
    // Borrowed from the caller of Login and never released here; null means that nobody is asked
    // whether to go on.
    IZqKEBCB_SyncInfo* m_sync = nullptr;
    Rows m_folders;
    // Lists of albums by folder id, and below them lists of items by album id, each as fetched by
    // its last good count call.
    std::map<int32_t, Rows> m_albums;
    std::map<int32_t, Rows> m_items;
    std::map<int32_t, int32_t> m_communityServices; // community id: login service
};

} // namespace

KebTrace::KebTrace(IUnknown* callback)
{
    void* found = nullptr;
    // The reference gained here is kept for the object's whole life and given back in the
    // destructor.
    if (callback && SUCCEEDED(callback->QueryInterface(IID_IZqKEBCB_Log, &found)) && found) {
        m_log = static_cast<IZqKEBCB_Log*>(found);
        if (FAILED(m_log->GetLogLevel(&m_level)))
            m_level = 0;
    }
}

KebTrace::~KebTrace()
{
    if (m_log)
        m_log->Release();
}

void KebTrace::Line(int32_t level, const char* format, ...)
{
    if (!m_log || level > m_level)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer lines are cut to 1023 characters and the closing zero.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    m_log->Log(text);
}

// Gets credentials, tries them and repeats this while the service refuses them, five times at
// most. The first round may use the stored login; after a refusal the mode changes, so that
// GetCredentials asks the user instead. The result is that of the last step, whether it was the
// login or the failed attempt to get credentials.
HRESULT LogInToService(IZqKEBAlbumAccess* album, IUnknown* callback, int32_t service, const std::string& address)
{
    constexpr int kMaxLoginTries = 5;
    void* found = nullptr;
    if (FAILED(album->QueryInterface(IID_IZqKEBAccounts, &found)) || !found)
        return E_NOINTERFACE;
    auto* accounts = static_cast<IZqKEBAccounts*>(found);
    found = nullptr;
    if (callback)
        callback->QueryInterface(IID_IZqUserDataCB, &found);
    // May be null. The stored login is then the only source, because GetCredentials fails when it
    // has nobody to ask.
    auto* asker = static_cast<IZqUserDataCB*>(found);
    uint8_t key[128] = {};
    accounts->GetServiceKey(service, key, sizeof key);
    auto login = std::make_unique<KebCredentials>();
    KebTrace trace(callback);
    HRESULT result = E_FAIL;
    int32_t mode = kCredentialsStored;
    for (int tries = 0; tries < kMaxLoginTries; ++tries) {
        *login = {};
        // The record is emptied for each try, so its size has to be set again as well.
        login->size = sizeof *login;
        result = accounts->GetCredentials(asker, login.get(), 0, key, 0, mode);
        if (FAILED(result))
            break;
        result = album->Login(nullptr, address.c_str(), std::string(login->email, strnlen(login->email, 512)).c_str(),
                              std::string(login->password, strnlen(login->password, 512)).c_str());
        trace.Line(KebTrace::kSteps, "login to service %d: %s", static_cast<int>(service),
                   result == E_ACCESSDENIED ? "refused"
                   : SUCCEEDED(result)      ? "accepted"
                                            : "failed");
        // Only a refusal is worth new credentials; an unreachable service would fail with any
        // password.
        if (result != E_ACCESSDENIED)
            break;
        mode = kCredentialsRefused;
    }
    std::memset(login.get(), 0, sizeof *login);
    if (asker)
        asker->Release();
    // Gives back the reference from QueryInterface; the caller's own reference to the album is not
    // touched.
    accounts->Release();
    return result;
}

// Sends no token, so it works before a login. The rows are replaced only after a good answer.
HRESULT FetchAlbumRows(const std::string& url, std::vector<std::vector<std::string>>* rows)
{
    Answer answer = Exchange("GET", url, "");
    if (!answer.Ok() || !rows)
        return E_FAIL;
    *rows = Lines(answer.body);
    return S_OK;
}

std::string EscapeAlbumText(const std::string& text) { return Escaped(text); }

HRESULT DownloadAlbumFile(const std::string& url, const std::string& path, std::string* bytes)
{
    // The file is held in memory first and is limited to 4 MiB, as it may also be handed to the
    // caller through bytes.
    Answer answer = Exchange("GET", url, "", nullptr, nullptr, kMaxListBytes);
    if (!answer.Ok())
        return E_FAIL;
    // Written beside the target, because rename replaces a file in one step only within the same
    // file system. A reader finds the old file or the complete new one.
    const std::string temporary = path + ".new";
    int fd = open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return E_FAIL;
    const bool written = write(fd, answer.body.data(), answer.body.size()) == static_cast<ssize_t>(answer.body.size());
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        // After a failed write or rename the temporary file is removed, and a file already at the
        // path stays as it was.
        unlink(temporary.c_str());
        return E_FAIL;
    }
    // Handed over last, so after a failure the caller's string is unchanged.
    if (bytes)
        *bytes = std::move(answer.body);
    return S_OK;
}

// The caller owns the first reference and ends the object with Release.
IZqKEBAlbumAccess* CreateAlbumComponent() { return new AlbumComponent; }

} // namespace zqkeb
