// ID3v2 tags at the start of MP3 files (title, artist, album...) and the
// ID3v1 tag in their last 128 bytes; the repair of files whose tag does not
// end where the audio begins.
#pragma once

#include "platform/win32/Types.h"

#include <cstdio>
#include <map>
#include <string>

struct ProjektInfo;
class ID3V2Tag;

class ID3V2Frame {
public:
    ID3V2Frame(ID3V2Tag* tag, int idLength);
    virtual ~ID3V2Frame();
    ID3V2Frame(const ID3V2Frame&) = delete;
    ID3V2Frame& operator=(const ID3V2Frame&) = delete;

    // Reads the header and the payload at the file's position; false when
    // the header cannot be read, the id is invalid, the size passes the
    // tag or the payload cannot be read.
    bool Read(std::FILE* file, DWORD maxSize);

    const char* Id() const { return m_id; }
    DWORD IdNumber() const { return m_idNumber; }
    DWORD Size() const { return m_size; }
    WORD Flags() const { return m_flags; }
    const BYTE* Payload() const { return m_payload; }

private:
    ID3V2Tag* m_tag;
    int m_idLength;
    char m_id[5] = {};
    DWORD m_idNumber = 0;
    DWORD m_size = 0;
    WORD m_flags = 0;
    BYTE* m_payload = nullptr;
};

class TextFrame : public ID3V2Frame {
public:
    using ID3V2Frame::ID3V2Frame;
    // The text without the encoding byte, as UTF-8.
    std::string Text() const;
};
class TimeStampFrame : public TextFrame {
public:
    using TextFrame::TextFrame;
};
class CommentFrame : public ID3V2Frame {
public:
    using ID3V2Frame::ID3V2Frame;
};

class ID3V2Tag {
public:
    ID3V2Tag() = default;
    ~ID3V2Tag();
    ID3V2Tag(const ID3V2Tag&) = delete;
    ID3V2Tag& operator=(const ID3V2Tag&) = delete;

    int MajorVersion() const { return m_major; }
    int Revision() const { return m_revision; }
    int Flags() const { return m_flags; }
    DWORD Size() const { return m_size; } // without the 10-byte header
    void SetHeader(int major, int revision, int flags, DWORD size);
    void AddFrame(ID3V2Frame* frame); // takes ownership
    // The first frame with that id, or null.
    const ID3V2Frame* GetFrame(const char* id) const;
    size_t FrameCount() const { return m_frames.size(); }

private:
    int m_major = 0, m_revision = 0, m_flags = 0;
    DWORD m_size = 0;
    std::multimap<DWORD, ID3V2Frame*> m_frames;
};

// True for an id of the ID3v2.3/2.4 lists (idLength 4) or the ID3v2.2 list
// (3), or one beginning with "X", "Y" or "Z".
bool IsValidID3FrameId(const char* id, int idLength);

class ID3V2Tags {
public:
    ID3V2Tags();
    // Reads the tag of the file at once; never changes the file.
    explicit ID3V2Tags(const char* fileName);
    ~ID3V2Tags();
    ID3V2Tags(const ID3V2Tags&) = delete;
    ID3V2Tags& operator=(const ID3V2Tags&) = delete;

    // Reads the tag; when it does not end where the audio begins, asks the
    // user (unless silent) and removes everything before the first frame.
    void ReadFromFile(const char* fileName, bool silent);

    bool HasTag() const { return m_hasTag; }
    DWORD GetTagSize() const { return m_hasTag ? m_tag->Size() + 10 : 0; }
    const ID3V2Frame* GetFrame(const char* id) const { return m_tag->GetFrame(id); }
    // New copies (free with std::free); empty when the frame is missing.
    char* GetTitle() const;
    char* GetArtist() const;
    char* GetAlbum() const;
    const ID3V2Tag& Tag() const { return *m_tag; }

    // The offset of the first MPEG audio frame at or after `from` (a header
    // followed by another one frame length later), or -1.
    static LONGLONG FindFirstAudioFrame(std::FILE* file, LONGLONG from);

private:
    // Reads the tag; returns the position where the frames ended (-1 when
    // the file did not open).
    LONGLONG Read(std::FILE* file);
    char* TextOf(const char* id) const;

    std::string m_fileName;
    ID3V2Tag* m_tag;
    bool m_hasTag = false;
};

// Removes the first `remove` bytes of the file and writes `header` (`size`
// bytes) in their place. True when the move succeeded.
bool RepairFileStart(const char* fileName, LONGLONG remove, const BYTE* header, LONGLONG size);

bool GetID3TagVersion(const char* fileName);
char* GetID3Album(const char* fileName);
char* GetID3Artist(const char* fileName);

// The ID3v1 texts of a file (each up to its first zero and 30 bytes);
// false without a tag.
struct ID3V1Texts {
    std::string title, artist, album;
};
bool ReadID3V1Tag(const char* fileName, ID3V1Texts* texts);

// Stores a project's three media texts (title, artist, album); the
// import's services fill it with the model's own at start-up.
using ProjectMediaTextSetter = void (*)(ProjektInfo* project, const char* title, const char* artist, const char* album);
void SetProjectMediaTextSetter(ProjectMediaTextSetter setter);
void LookUpID3(const char* fileName, ProjektInfo* project);

// Called by the media browser's file details (not built yet).
char* GetID3Title(const char* fileName);
