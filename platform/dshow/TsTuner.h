// The transport-stream tuner: a digital-TV tuner device whose broadcast is
// a folder of transport-stream files, one per transponder, named by the
// tuning that receives it: "<frequency kHz>.ts" for cable and terrestrial,
// "<frequency kHz>_<H|V|L|R>_<symbol rate>_<low|high>.ts" for satellite
// (polarisation and LNB band). Beside each file a sidecar "<name>.ini"
// gives the signal in its [Signal] section: lock, strength and quality
// (0-100); a file without one locks at full strength. Tuned to any other
// key the tuner has no signal and delivers nothing. While the graph runs
// the tuned file plays at its bit rate (from its PCRs) on the graph clock,
// from its start again at its end.
//
// The device is entered in the BDA network-tuner category with its
// identity records, beside a receiver component that passes the stream on.
#pragma once

#include "platform/dshow/Bda.h"

#include <string>
#include <vector>

struct TsTunerSetup {
    std::string folder;
    int networkType = 3; // 1 DVB-C, 2 DVB-S, 3 DVB-T; another takes no network provider
    std::string friendlyName = "ORVEX DVB-T Stick";
};

// The file name a tuning receives (without the folder).
std::string TransportStreamFileName(int networkType, const BdaTuning& tuning);

// A registered transport-stream tuner and its receiver, while the object lives.
class CTransportStreamTuner {
public:
    explicit CTransportStreamTuner(TsTunerSetup setup);
    ~CTransportStreamTuner();
    CTransportStreamTuner(const CTransportStreamTuner&) = delete;
    CTransportStreamTuner& operator=(const CTransportStreamTuner&) = delete;

    const std::string& DisplayName() const { return m_displayName; }

private:
    std::vector<int> m_entries;
    std::string m_interfaceKey, m_displayName;
};

// Bytes per second of a transport stream: from its first and last PCR
// of one PID; 0 when it has fewer than two.
double TransportStreamBitRate(const std::vector<BYTE>& stream);
