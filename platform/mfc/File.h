// CFile over a POSIX file descriptor, and CArchive, the framework's binary
// stream of a document: little-endian numbers and strings with a length
// prefix, buffered over a CFile. Failures of reads and writes throw
// CFileException / CArchiveException, as the framework's callers expect.
#pragma once

#include "platform/mfc/String.h"
#include "platform/object/Object.h"
#include "platform/win32/Types.h"

#include <utility>
#include <vector>

class CFileException : public CObject {
    DECLARE_DYNAMIC(CFileException)
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "")
    {
    }
    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const char* path, UINT flags); // throws CFileException when it cannot open
    ~CFile() override;                   // closes without throwing
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False (and the cause in *error) when the file cannot be opened.
    virtual BOOL Open(const char* path, UINT flags, CFileException* error = nullptr);
    virtual void Close();
    void Abort();                                // closes, ignoring errors
    virtual UINT Read(void* buffer, UINT count); // fewer bytes at the end of the file
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    CString GetFilePath() const { return m_path; }
    CString GetFileName() const;
    bool IsOpen() const { return m_fd >= 0; }

    static void Remove(const char* path);                 // throws CFileException
    static void Rename(const char* from, const char* to); // throws CFileException

private:
    int m_fd = -1;
    CString m_path;
};

class CArchiveException : public CObject {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, const char* fileName = nullptr)
        : m_cause(cause), m_strFileName(fileName ? fileName : "")
    {
    }
    int m_cause;
    CString m_strFileName;
};

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive(); // flushes a storing archive unless closed or aborted
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_mode & load) != 0; }
    BOOL IsStoring() const { return !IsLoading(); }
    CFile* GetFile() const { return m_file; }
    void Flush();
    void Close();
    void Abort();

    UINT Read(void* buffer, UINT count); // fewer at the end of the data
    void Write(const void* buffer, UINT count);
    // Strings: a length prefix (one byte below 255, else 0xFF and a word,
    // else 0xFF 0xFFFF and a double word) and the bytes; strings written
    // as UTF-16 by other writers (marker 0xFF 0xFFFE) are read too.
    void WriteString(const CString& text);
    CString ReadCString();

    CArchive& operator<<(BYTE v) { return WriteValue(v); }
    CArchive& operator<<(WORD v) { return WriteValue(v); }
    CArchive& operator<<(DWORD v) { return WriteValue(v); }
    CArchive& operator<<(LONG v) { return WriteValue(v); }
    CArchive& operator<<(short v) { return WriteValue(v); }
    CArchive& operator<<(LONGLONG v) { return WriteValue(v); }
    CArchive& operator<<(ULONGLONG v) { return WriteValue(v); }
    CArchive& operator<<(float v) { return WriteValue(v); }
    CArchive& operator<<(double v) { return WriteValue(v); }
    CArchive& operator<<(const CString& v)
    {
        WriteString(v);
        return *this;
    }
    CArchive& operator>>(BYTE& v) { return ReadValue(v); }
    CArchive& operator>>(WORD& v) { return ReadValue(v); }
    CArchive& operator>>(DWORD& v) { return ReadValue(v); }
    CArchive& operator>>(LONG& v) { return ReadValue(v); }
    CArchive& operator>>(short& v) { return ReadValue(v); }
    CArchive& operator>>(LONGLONG& v) { return ReadValue(v); }
    CArchive& operator>>(ULONGLONG& v) { return ReadValue(v); }
    CArchive& operator>>(float& v) { return ReadValue(v); }
    CArchive& operator>>(double& v) { return ReadValue(v); }
    CArchive& operator>>(CString& v)
    {
        v = ReadCString();
        return *this;
    }

    CDocument* m_pDocument = nullptr;

private:
    // Little-endian on every machine, as the files are exchanged.
    template <class T>
    CArchive& WriteValue(T v)
    {
        BYTE bytes[sizeof(T)];
        __builtin_memcpy(bytes, &v, sizeof(T));
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        Write(bytes, sizeof(T));
        return *this;
    }
    template <class T>
    CArchive& ReadValue(T& v)
    {
        BYTE bytes[sizeof(T)];
        if (Read(bytes, sizeof(T)) != sizeof(T))
            throw CArchiveException(CArchiveException::endOfFile, m_file ? m_file->GetFilePath().GetString() : "");
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        __builtin_memcpy(&v, bytes, sizeof(T));
        return *this;
    }
    void FillBuffer();

    CFile* m_file;
    UINT m_mode;
    std::vector<BYTE> m_buffer;
    size_t m_used = 0; // storing: bytes waiting; loading: bytes in the buffer
    size_t m_next = 0; // loading: next byte to hand out
    bool m_closed = false;
};
