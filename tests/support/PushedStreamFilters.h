// Filters a graph test or bench wraps a filter between: a source that offers
// one stream type and sends what is pushed into it, and a sink that keeps each
// sample it receives and the type they came in; and the digital-TV graph's
// road of the sections fed by such a source.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/Mpeg2Data.h"
#include "platform/dshow/Mpeg2Filters.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tev::test {

// The stream is opened in binary mode and read through its buffer, so no byte is skipped or
// translated, whitespace and line ends included. A path that can't be opened gives an empty
// vector, the same as an empty file.
inline std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class PushedStreamSource final : public CBaseFilter {
public:
    explicit PushedStreamSource(const AM_MEDIA_TYPE& type) : CBaseFilter("Pushed Stream"), m_pin(*this, type) {}
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    HRESULT Send(const BYTE* data, LONG size) { return m_pin.Deliver(data, size); }

private:
    class Pin final : public CBasePin {
    public:
        Pin(CBaseFilter& owner, const AM_MEDIA_TYPE& type) : CBasePin(owner, PINDIR_OUTPUT, "Output")
        {
            // The pin keeps its own copy of the type, format block included, so the caller may
            // free the one it passed in; the destructor releases the copy.
            CopyMediaType(&m_offered, &type);
        }
        ~Pin() override { FreeMediaType(m_offered); }
        HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
        {
            // Only the subtype decides: a type with another major type or format block but the
            // same subtype is accepted.
            return type.subtype == m_offered.subtype ? S_OK : S_FALSE;
        }
        HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
        {
            // Index 0 is the single offer; for any other index S_FALSE is returned and the
            // caller's struct is left untouched.
            return index == 0 ? CopyMediaType(type, &m_offered) : S_FALSE;
        }

    private:
        AM_MEDIA_TYPE m_offered{};
    } m_pin;
};

class CollectingSink final : public CBaseFilter {
public:
    CollectingSink()
        : CBaseFilter("Collector"), m_pin(
                                        *this, "Input", [](const AM_MEDIA_TYPE&) { return true; },
                                        [this](const BYTE* data, LONG size) {
                                            // The type is taken while the list is still empty, so
                                            // this test has to come before the sample is appended.
                                            // Later samples leave the stored type as it is.
                                            if (samples.empty())
                                                CopyMediaType(&m_received, &m_pin.ConnectionType());
                                            // The bytes are copied, so a kept sample doesn't
                                            // depend on the buffer it was delivered in.
                                            samples.emplace_back(data, data + size);
                                            return S_OK;
                                        })
    {
    }
    ~CollectingSink() override { FreeMediaType(m_received); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_pin : nullptr; }
    // The connection's type when the first sample came (empty before).
    const AM_MEDIA_TYPE& Type() const { return m_received; }
    // Every sample's bytes in the order they came.
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> all;
        for (const std::vector<BYTE>& sample : samples)
            all.insert(all.end(), sample.begin(), sample.end());
        return all;
    }
    std::vector<std::vector<BYTE>> samples;

private:
    bda::CCallbackInputPin m_pin;
    // Starts zeroed, so the destructor has no format block to free when no sample ever came.
    AM_MEDIA_TYPE m_received{};
};

// A transport stream pushed into the demultiplexer, whose sections pin feeds
// the sections filter, as in the digital-TV graph; Data() is null when the
// graph could not be built.
class PushedSectionsGraph {
public:
    PushedSectionsGraph()
    {
        // Both registrations come before the first creation, since the graph and the filters are
        // created by class id.
        RegisterFilterGraphClasses();
        RegisterMpeg2FilterClasses();
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&m_graph));
        if (!m_graph || FAILED(AddFilterByCLSID(m_graph, CLSID_MPEG2Demultiplexer, &m_demux, "Demux")) ||
            FAILED(AddFilterByCLSID(m_graph, CLSID_Mpeg2Data, &m_sections, "Sections")))
            return;
        m_source = new PushedStreamSource(bda::TransportStreamType());
        m_graph->AddFilter(m_source, "Tuner");
        IMpeg2Demultiplexer* control = nullptr;
        IPin* output = nullptr;
        IPin* input = nullptr;
        const AM_MEDIA_TYPE type = bda::MakeMediaType(MEDIATYPE_MPEG2_SECTIONS, MEDIASUBTYPE_MPEG2DATA);
        // Each step runs only if those before it succeeded, so control is set before
        // CreateOutputPin is called on it, and both pins exist before ConnectDirect joins them.
        const bool connected = ConnectFilters(m_graph, m_source, m_demux, nullptr, true) == S_OK &&
                               SUCCEEDED(m_demux->QueryInterface(IID_IMpeg2Demultiplexer,
                                                                 reinterpret_cast<void**>(&control))) &&
                               control->CreateOutputPin(&type, "Sections", &output) == S_OK &&
                               GetFilterPin(m_sections, PINDIR_INPUT, true, &input) == S_OK &&
                               m_graph->ConnectDirect(output, input, nullptr) == S_OK;
        // The three pointers start null and are released whether or not the chain finished, so a
        // chain that stopped halfway leaves no reference behind.
        SafeRelease(input);
        SafeRelease(output);
        SafeRelease(control);
        // Set only after the whole chain succeeded; this is what lets a null Data() stand for any
        // failed step.
        if (connected)
            m_data = GetMpeg2Data(m_sections);
    }
    ~PushedSectionsGraph()
    {
        // The sections interface was obtained from the sections filter, so it is let go before
        // that filter is.
        m_data.reset();
        // The cast gives the braced list a single element type. Entries may be null after an early
        // return in the constructor; one that isn't null implies a graph, as filters are created
        // only once m_graph is set.
        for (IBaseFilter* filter : {static_cast<IBaseFilter*>(m_source), m_sections, m_demux})
            if (filter) {
                m_graph->RemoveFilter(filter);
                filter->Release();
            }
        // The graph goes last because RemoveFilter is called on it for each filter above.
        SafeRelease(m_graph);
    }
    // The raw pointers own references, so a copy would release each of them a second time.
    PushedSectionsGraph(const PushedSectionsGraph&) = delete;
    PushedSectionsGraph& operator=(const PushedSectionsGraph&) = delete;

    IMpeg2Data* Data() const { return m_data.get(); }
    // Check Data() first: m_source is created only after the graph and both other filters exist,
    // and stays null otherwise.
    HRESULT Send(const BYTE* data, LONG size) { return m_source->Send(data, size); }

private:
    IGraphBuilder* m_graph = nullptr;
    IBaseFilter* m_demux = nullptr;
    IBaseFilter* m_sections = nullptr;
    PushedStreamSource* m_source = nullptr;
    std::shared_ptr<IMpeg2Data> m_data;
};

} // namespace tev::test
