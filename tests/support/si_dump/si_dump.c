/* The service information of a transport-stream file, decoded without the
 * program's parser (libdvbpsi).
 *   si_dump FILE.ts           prints the SDT services and the EIT events as
 *                             JSON: {"services": [...], "events": [...]},
 *                             event times as UTC seconds
 *   si_dump --time N FILE.ts  decodes the file's EIT packets once from memory,
 *                             N times, and prints the best round's CPU
 *                             seconds and the events decoded
 */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/dr.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/sdt.h>

enum { kPacket = 188, kSdtPid = 0x11, kEitPid = 0x12 };

/* Reaches the table callbacks as their data pointer. The counts also place the commas: an entry
   gets one in front only when its count is no longer zero, so each callback raises the count after
   printing. */
struct Dump {
    bool print;
    int services, events;
};

static void Ignore(dvbpsi_t* handle, const dvbpsi_msg_level_t level, const char* message)
{
    (void)handle, (void)level, (void)message;
}

static int Bcd(unsigned v) { return (int)((v >> 4) * 10 + (v & 15)); }

/* MJD and BCD time of day as UTC seconds. */
static long long UtcOf(uint64_t field)
{
    /* The upper 16 of the 40 bits count days, and day 40587 is 1 January 1970; the lower 24 hold
       hours, minutes and seconds in BCD. 0x9E8C013000 is day 40588 at 01:30:00, so 86400 + 5400 =
       91800. */
    long long mjd = (long long)(field >> 24);
    return (mjd - 40587) * 86400 + Bcd((field >> 16) & 0xFF) * 3600 + Bcd((field >> 8) & 0xFF) * 60 + Bcd(field & 0xFF);
}

static void PrintText(const char* key, const uint8_t* text, int length)
{
    printf("\"%s\": \"", key);
    for (int i = 0; i < length; ++i) {
        uint8_t c = text[i];
        if (c == '"' || c == '\\')
            printf("\\%c", c);
        else if (c < 0x20 || c >= 0x7F)
            printf("\\u%04x", c); /* the fixtures' texts are Latin-1 */
        else
            putchar(c);
    }
    putchar('"');
}

/* The two texts of a descriptor as the entry's last keys. */
static void PrintTexts(const char* key1, const uint8_t* text1, int length1, const char* key2, const uint8_t* text2,
                       int length2)
{
    PrintText(key1, text1, length1);
    printf(", ");
    PrintText(key2, text2, length2);
    printf("}");
}

static dvbpsi_descriptor_t* FindDescriptor(dvbpsi_descriptor_t* d, uint8_t tag)
{
    while (d && d->i_tag != tag)
        d = d->p_next;
    return d;
}

/* Runs when the decoder has a complete EIT subtable, which then belongs to this callback. Without
   printing it only counts, so a timed round leaves the descriptors undecoded. */
static void OnEit(void* data, dvbpsi_eit_t* eit)
{
    struct Dump* dump = data;
    for (dvbpsi_eit_event_t* e = eit->p_first_event; e; e = e->p_next) {
        if (dump->print) {
            /* The duration is three BCD bytes: 0x013000 gives 3600 + 30 * 60 = 5400 seconds. */
            printf("%s    {\"service\": %u, \"table\": %u, \"id\": %u, \"start\": %lld, \"duration\": %d, ",
                   dump->events ? ",\n" : "", eit->i_extension, eit->i_table_id, e->i_event_id, UtcOf(e->i_start_time),
                   Bcd(e->i_duration >> 16) * 3600 + Bcd((e->i_duration >> 8) & 0xFF) * 60 + Bcd(e->i_duration & 0xFF));
            /* 0x4D is the short event descriptor. An event without one still gets both text keys,
               with empty strings. */
            dvbpsi_descriptor_t* d = FindDescriptor(e->p_first_descriptor, 0x4D);
            dvbpsi_short_event_dr_t* shortEvent = d ? dvbpsi_DecodeShortEventDr(d) : NULL;
            PrintTexts("title", shortEvent ? shortEvent->i_event_name : NULL,
                       shortEvent ? shortEvent->i_event_name_length : 0, "text", shortEvent ? shortEvent->i_text : NULL,
                       shortEvent ? shortEvent->i_text_length : 0);
        }
        ++dump->events;
    }
    /* The decoded texts belong to the table's descriptors and go with them, so the table is
       deleted only after the loop. */
    dvbpsi_eit_delete(eit);
}

static void OnSdt(void* data, dvbpsi_sdt_t* sdt)
{
    struct Dump* dump = data;
    for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) {
        dvbpsi_descriptor_t* d = FindDescriptor(s->p_first_descriptor, 0x48);
        dvbpsi_service_dr_t* service = d ? dvbpsi_DecodeServiceDr(d) : NULL;
        if (dump->print) {
            printf("%s    {\"id\": %u, \"schedule\": %d, \"present_following\": %d, \"scrambled\": %d, ",
                   dump->services ? ",\n" : "", s->i_service_id, s->b_eit_schedule, s->b_eit_present, s->b_free_ca);
            PrintTexts("provider", service ? service->i_service_provider_name : NULL,
                       service ? service->i_service_provider_name_length : 0, "name",
                       service ? service->i_service_name : NULL, service ? service->i_service_name_length : 0);
        }
        ++dump->services;
    }
    dvbpsi_sdt_delete(sdt);
}

static void OnSubtable(dvbpsi_t* handle, uint8_t table, uint16_t extension, void* data)
{
    /* 0x4E to 0x6F are the EIT's tables, present/following and schedule; 0x42 is the SDT of the
       stream's own transponder. Other tables get no decoder and are passed over. */
    if (table >= 0x4E && table <= 0x6F)
        dvbpsi_eit_attach(handle, table, extension, OnEit, data);
    else if (table == 0x42)
        dvbpsi_sdt_attach(handle, table, extension, OnSdt, data);
}

static dvbpsi_t* NewDemux(struct Dump* dump)
{
    dvbpsi_t* handle = dvbpsi_new(Ignore, DVBPSI_MSG_NONE);
    if (!handle || !dvbpsi_AttachDemux(handle, OnSubtable, dump)) {
        fprintf(stderr, "si_dump: no decoder\n");
        exit(2);
    }
    return handle;
}

static void FreeDemux(dvbpsi_t* handle)
{
    /* The demux hangs on the handle with its subtable decoders, so it has to go first. */
    dvbpsi_DetachDemux(handle);
    dvbpsi_delete(handle);
}

/* The PID is 13 bits wide. The mask drops the three flags above it: bytes 0x40 0x12 give 0x12. */
static unsigned PidOf(const uint8_t* packet) { return (unsigned)(packet[1] & 0x1F) << 8 | packet[2]; }

/* Every packet of one PID through a fresh decoder, `passes` times over as a
 * broadcast repeats its tables: the decoder hands over a table once one of
 * its sections comes round again. The continuity counters are numbered on
 * across the passes, so the repeat is no discontinuity. */
static void DecodePid(uint8_t* data, size_t size, unsigned pid, int passes, struct Dump* dump)
{
    dvbpsi_t* handle = NewDemux(dump);
    /* -1 stands for no payload packet yet; the first one keeps the counter it has in the file. */
    int counter = -1;
    for (int pass = 0; pass < passes; ++pass)
        for (size_t at = 0; at + kPacket <= size; at += kPacket) {
            uint8_t* packet = data + at;
            if (packet[0] != 0x47 || PidOf(packet) != pid)
                continue;
            /* Only a packet with payload advances the counter, which wraps from 15 to 0; one with
               an adaptation field alone repeats the last value. If the first pass ends on 5, the
               second starts on 6, whatever the file says. */
            if (packet[3] & 0x10)
                counter = counter < 0 ? packet[3] & 15 : (counter + 1) & 15;
            packet[3] = (uint8_t)((packet[3] & 0xF0) | (counter & 15));
            dvbpsi_packet_push(handle, packet);
        }
    FreeDemux(handle);
}

/* The caller frees the buffer. An empty file gives null just like one that cannot be opened, and
   the size is what was really read. */
static uint8_t* ReadFile(const char* path, size_t* size)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return NULL;
    fseek(file, 0, SEEK_END);
    long length = ftell(file);
    fseek(file, 0, SEEK_SET);
    uint8_t* data = length > 0 ? malloc((size_t)length) : NULL;
    *size = data ? fread(data, 1, (size_t)length, file) : 0;
    fclose(file);
    return data;
}

static double ThreadSeconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv)
{
    const bool timed = argc == 4 && strcmp(argv[1], "--time") == 0;
    if (argc != 2 && !timed) {
        fprintf(stderr, "usage: si_dump [--time ROUNDS] FILE.ts\n");
        return 2;
    }
    size_t size = 0;
    uint8_t* data = ReadFile(argv[argc - 1], &size);
    if (!data) {
        fprintf(stderr, "si_dump: cannot read %s\n", argv[argc - 1]);
        return 1;
    }
    struct Dump dump = {!timed, 0, 0};
    if (timed) {
        double best = 1e9;
        for (int round = 0, rounds = atoi(argv[2]); round < rounds; ++round) {
            /* Reset so that the count printed is one round's and not the sum. */
            dump.events = 0;
            const double t0 = ThreadSeconds();
            DecodePid(data, size, kEitPid, 1, &dump);
            const double took = ThreadSeconds() - t0;
            best = took < best ? took : best;
        }
        printf("%.6f %d\n", best, dump.events);
    } else {
        /* The callbacks print while the packets are decoded, so the SDT has to be finished before
           the events array is opened. Without tables both arrays stay empty. */
        printf("{\"services\": [\n");
        DecodePid(data, size, kSdtPid, 2, &dump);
        printf("\n  ],\n  \"events\": [\n");
        DecodePid(data, size, kEitPid, 2, &dump);
        printf("\n  ]\n}\n");
    }
    free(data);
    return 0;
}
