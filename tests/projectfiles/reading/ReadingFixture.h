// Project files made chunk by chunk through mmio, and a program-like
// setting to read them in (engine, import controller, loader services).
#pragma once

#include "LoaderFixture.h"
#include "KeptServiceTables.h"

#include "platform/mmio/Mmio.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace reading {

// A record of fixed size, zero-filled, with little-endian fields set by offset.
class Record {
public:
    explicit Record(size_t size) : m_bytes(size, '\0') {}
    Record& I32(size_t at, int32_t v) { return Put(at, &v, 4); }
    Record& I64(size_t at, int64_t v) { return Put(at, &v, 8); }
    Record& F32(size_t at, float v) { return Put(at, &v, 4); }
    Record& F64(size_t at, double v) { return Put(at, &v, 8); }
    Record& Text(size_t at, const std::string& text) { return Put(at, text.data(), text.size()); }
    Record& Fill(size_t at, size_t count, char c)
    {
        m_bytes.replace(at, count, count, c);
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    Record& Put(size_t at, const void* v, size_t n)
    {
        m_bytes.replace(at, n, static_cast<const char*>(v), n);
        return *this;
    }
    std::string m_bytes;
};

inline FOURCC Id(const char* id) { return mmioFOURCC(id[0], id[1], id[2], id[3]); }

// Writes a RIFF form QOWA through mmio: plain chunks and LISTs, each
// closed (and padded) by ascending out of it.
class QowaWriter {
public:
    explicit QowaWriter(const std::string& path)
    {
        MMIOINFO info{};
        m_file = mmioOpen(path.c_str(), &info, MMIO_CREATE | MMIO_WRITE);
        m_form.fccType = FORM_QOWA;
        if (m_file)
            mmioCreateChunk(m_file, &m_form, MMIO_CREATERIFF);
    }
    ~QowaWriter() { Close(); }
    QowaWriter& Chunk(const char* id, const std::string& bytes)
    {
        MMCKINFO ck{};
        ck.ckid = Id(id);
        mmioCreateChunk(m_file, &ck, 0);
        mmioWrite(m_file, bytes.data(), static_cast<LONG>(bytes.size()));
        mmioAscend(m_file, &ck, 0);
        return *this;
    }
    QowaWriter& Chunk(const char* id, const Record& r) { return Chunk(id, r.Bytes()); }
    QowaWriter& List(const char* type)
    {
        m_lists.emplace_back();
        m_lists.back().fccType = Id(type);
        mmioCreateChunk(m_file, &m_lists.back(), MMIO_CREATELIST);
        return *this;
    }
    QowaWriter& End()
    {
        mmioAscend(m_file, &m_lists.back(), 0);
        m_lists.pop_back();
        return *this;
    }
    void Close()
    {
        if (!m_file)
            return;
        while (!m_lists.empty())
            End();
        mmioAscend(m_file, &m_form, 0);
        mmioClose(m_file, 0);
        m_file = nullptr;
    }

private:
    HMMIO m_file = nullptr;
    MMCKINFO m_form{};
    std::vector<MMCKINFO> m_lists;
};

// A movie, effect or object file header (FileProjectInfo): only the
// fields the tests set; a record this short keeps the reader's defaults
// for the rest.
inline Record MovieHeader(int32_t tracks, int32_t rate, int32_t newKind = 0, int64_t length = 96000)
{
    Record r(24);
    r.I64(0, length).I32(8, tracks).I32(12, newKind).I32(16, rate).I32(20, 15);
    return r;
}

// A sample or range project header (824 bytes).
inline Record SampleHeader(int32_t frames, int32_t rate, uint32_t mediaFlags, const std::string& recorded,
                           const std::string& original, const std::string& source)
{
    Record r(SAMPLE_HEADER_SIZE);
    r.I64(0, frames).I32(8, 1).I32(12, 16).I32(24, rate).I32(28, static_cast<int32_t>(mediaFlags)).I32(32, 16);
    r.Text(40, recorded).Text(300, original).Text(560, source);
    return r;
}

// The project settings (PROI) of `size` bytes: one view, the rate, a tempo.
inline Record Settings(size_t size, int32_t rate, float tempo)
{
    Record r(size);
    r.I32(0, 1).I32(20, rate).F32(32, tempo);
    return r;
}

class ReadingTest : public loader::LoaderTest {
protected:
    void TearDown() override { loader::LoaderTest::TearDown(); }
    ProjektInfo* Read(const std::string& path, uint32_t flags = LOAD_DIRECT_CREATION, int32_t firstTrack = 0)
    {
        MMIOINFO info{};
        HMMIO file = mmioOpen(path.c_str(), &info, MMIO_READ);
        if (!file)
            return nullptr;
        char answer = '?';
        ProjektInfo* p = LoadRiffProjectFromOpenFile(path.c_str(), file, false, 0, firstTrack, 0, nullptr, flags,
                                                     &answer);
        mmioClose(file, 0);
        return p;
    }
    static int32_t Count(ListHeader* list)
    {
        int32_t n = 0;
        for (auto* e = FirstEntry<ListNode>(list); e; e = NextEntry(e))
            ++n;
        return n;
    }
    bool ShowedBoxContaining(const std::string& part) const
    {
        for (const UiEvent& e : sink.Events(UiEventKind::Box))
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    KeptServiceTables keptTables;
};

} // namespace reading
