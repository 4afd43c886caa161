#include "platform/ibpp/Ibpp.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

namespace IBPP {

SQLException::SQLException(std::string origin, std::string message, int sqlCode, int engineCode)
    : m_origin(std::move(origin)), m_message(std::move(message)), m_sqlCode(sqlCode), m_engineCode(engineCode)
{
}

namespace {

constexpr int kDialect = 3;

// Throws the server's answer when a client call failed.
void Check(const ISC_STATUS* status, const char* origin)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    std::string message;
    const ISC_STATUS* walk = status;
    char line[1024];
    while (fb_interpret(line, sizeof line, &walk) > 0) {
        if (!message.empty())
            message += "\n";
        message += line;
    }
    throw SQLException(origin, message, static_cast<int>(isc_sqlcode(status)), static_cast<int>(status[1]));
}

// The value of the one item an info call answered (0 when it did not).
long InfoValue(const char* buffer, char item)
{
    if (buffer[0] != item)
        return 0;
    short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
    return isc_vax_integer(buffer + 3, length);
}

void AddText(std::string& block, char tag, const std::string& text)
{
    block += tag;
    block += static_cast<char>(text.size());
    block += text;
}

class DatabaseImpl final : public IDatabase {
public:
    DatabaseImpl(std::string server, std::string database, std::string user, std::string password, std::string role,
                 std::string charset, std::string createParams)
        : m_server(std::move(server)), m_database(std::move(database)), m_user(std::move(user)),
          m_password(std::move(password)), m_role(std::move(role)), m_charset(std::move(charset)),
          m_createParams(std::move(createParams))
    {
    }
    ~DatabaseImpl() override
    {
        ISC_STATUS_ARRAY status;
        if (m_handle)
            isc_detach_database(status, &m_handle);
    }

    void Create(int dialect) override
    {
        std::string sql = "CREATE DATABASE " + SqlLiteral(ConnectionString()) + " USER " + SqlLiteral(m_user) +
                          " PASSWORD " + SqlLiteral(m_password) + " " + m_createParams;
        ISC_STATUS_ARRAY status;
        isc_tr_handle transaction = 0;
        isc_dsql_execute_immediate(status, &m_handle, &transaction, 0, sql.c_str(),
                                   static_cast<unsigned short>(dialect), nullptr);
        Check(status, "Database::Create");
    }

    void Connect() override
    {
        if (m_handle)
            return;
        std::string dpb(1, static_cast<char>(isc_dpb_version1));
        AddText(dpb, isc_dpb_user_name, m_user);
        AddText(dpb, isc_dpb_password, m_password);
        if (!m_role.empty())
            AddText(dpb, isc_dpb_sql_role_name, m_role);
        if (!m_charset.empty())
            AddText(dpb, isc_dpb_lc_ctype, m_charset);
        ISC_STATUS_ARRAY status;
        std::string path = ConnectionString();
        isc_attach_database(status, 0, path.c_str(), &m_handle, static_cast<short>(dpb.size()), dpb.data());
        Check(status, "Database::Connect");
    }

    bool Connected() const override { return m_handle != 0; }

    void Disconnect() override
    {
        if (!m_handle)
            return;
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &m_handle);
        m_handle = 0;
        Check(status, "Database::Disconnect");
    }

    isc_db_handle* Handle() { return &m_handle; }

private:
    std::string ConnectionString() const { return m_server.empty() ? m_database : m_server + ":" + m_database; }

    std::string m_server, m_database, m_user, m_password, m_role, m_charset, m_createParams;
    isc_db_handle m_handle = 0;
};

class TransactionImpl final : public ITransaction {
public:
    TransactionImpl(Database database, TAM access, TIL isolation, TLR lockResolution) : m_database(std::move(database))
    {
        m_tpb += static_cast<char>(isc_tpb_version3);
        m_tpb += static_cast<char>(access == amRead ? isc_tpb_read : isc_tpb_write);
        switch (isolation) {
        case ilConsistency: m_tpb += static_cast<char>(isc_tpb_consistency); break;
        case ilConcurrency: m_tpb += static_cast<char>(isc_tpb_concurrency); break;
        case ilReadDirty:
            m_tpb += static_cast<char>(isc_tpb_read_committed);
            m_tpb += static_cast<char>(isc_tpb_rec_version);
            break;
        case ilReadCommitted:
            m_tpb += static_cast<char>(isc_tpb_read_committed);
            m_tpb += static_cast<char>(isc_tpb_no_rec_version);
            break;
        }
        m_tpb += static_cast<char>(lockResolution == lrWait ? isc_tpb_wait : isc_tpb_nowait);
    }
    ~TransactionImpl() override
    {
        ISC_STATUS_ARRAY status;
        if (m_handle)
            isc_rollback_transaction(status, &m_handle);
    }

    void Start() override
    {
        if (m_handle)
            return;
        ISC_STATUS_ARRAY status;
        auto* database = static_cast<DatabaseImpl*>(m_database.get());
        isc_start_transaction(status, &m_handle, 1, database->Handle(), static_cast<unsigned short>(m_tpb.size()),
                              m_tpb.data());
        Check(status, "Transaction::Start");
    }
    bool Started() const override { return m_handle != 0; }
    void Commit() override
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &m_handle);
        Check(status, "Transaction::Commit");
    }
    void CommitRetain() override
    {
        ISC_STATUS_ARRAY status;
        isc_commit_retaining(status, &m_handle);
        Check(status, "Transaction::CommitRetain");
    }
    void Rollback() override
    {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_handle);
        Check(status, "Transaction::Rollback");
    }

    isc_tr_handle* Handle() { return &m_handle; }
    DatabaseImpl* Db() { return static_cast<DatabaseImpl*>(m_database.get()); }

private:
    Database m_database;
    std::string m_tpb;
    isc_tr_handle m_handle = 0;
};

class BlobImpl final : public IBlob {
public:
    BlobImpl(Database database, Transaction transaction)
        : m_database(std::move(database)), m_transaction(std::move(transaction))
    {
    }
    ~BlobImpl() override
    {
        ISC_STATUS_ARRAY status;
        if (m_handle)
            isc_cancel_blob(status, &m_handle);
    }

    void Create() override
    {
        Drop();
        ISC_STATUS_ARRAY status;
        isc_create_blob2(status, Db(), Tr(), &m_handle, &m_id, 0, nullptr);
        Check(status, "Blob::Create");
    }
    void Open() override
    {
        Drop();
        ISC_STATUS_ARRAY status;
        isc_open_blob2(status, Db(), Tr(), &m_handle, &m_id, 0, nullptr);
        Check(status, "Blob::Open");
    }
    void Close() override
    {
        if (!m_handle)
            return;
        ISC_STATUS_ARRAY status;
        isc_close_blob(status, &m_handle);
        m_handle = 0;
        Check(status, "Blob::Close");
    }
    int Read(void* buffer, int size) override
    {
        int total = 0;
        while (total < size) {
            unsigned short got = 0;
            auto asked = static_cast<unsigned short>(std::min(size - total, 0x7fff));
            ISC_STATUS_ARRAY status;
            ISC_STATUS result = isc_get_segment(status, &m_handle, &got, asked, static_cast<char*>(buffer) + total);
            total += got;
            if (result == isc_segstr_eof)
                break;
            if (result != isc_segment)
                Check(status, "Blob::Read");
        }
        return total;
    }
    void Write(const void* data, int size) override
    {
        for (int done = 0; done < size;) {
            auto part = static_cast<unsigned short>(std::min(size - done, 0x7fff));
            ISC_STATUS_ARRAY status;
            isc_put_segment(status, &m_handle, part, static_cast<const char*>(data) + done);
            Check(status, "Blob::Write");
            done += part;
        }
    }
    int Size() override
    {
        const char item = isc_info_blob_total_length;
        char buffer[32] = {};
        ISC_STATUS_ARRAY status;
        isc_blob_info(status, &m_handle, 1, &item, sizeof buffer, buffer);
        Check(status, "Blob::Size");
        return static_cast<int>(InfoValue(buffer, item));
    }

    const ISC_QUAD& Id() const { return m_id; }
    void SetId(const ISC_QUAD& id) { m_id = id; }

private:
    isc_db_handle* Db() { return static_cast<DatabaseImpl*>(m_database.get())->Handle(); }
    isc_tr_handle* Tr()
    {
        auto* transaction = static_cast<TransactionImpl*>(m_transaction.get());
        if (!transaction->Started())
            transaction->Start();
        return transaction->Handle();
    }
    // Lets go of an open blob without keeping what was written.
    void Drop()
    {
        ISC_STATUS_ARRAY status;
        if (m_handle)
            isc_cancel_blob(status, &m_handle);
        m_handle = 0;
    }

    Database m_database;
    Transaction m_transaction;
    isc_blob_handle m_handle = 0;
    ISC_QUAD m_id{};
};

class EventsImpl final : public IEvents {
public:
    explicit EventsImpl(Database database) : m_database(std::move(database)) {}
    ~EventsImpl() override
    {
        std::lock_guard guard(m_lock);
        Cancel();
    }

    void Add(const std::string& name, EventInterface* handler) override
    {
        std::lock_guard guard(m_lock);
        if (m_watched.size() >= kMaxEvents || name.empty() || name.size() > 255)
            throw SQLException("Events::Add", "no room for the event " + name, 0, 0);
        m_watched.emplace_back(name, handler);
        Rebuild();
    }
    void Drop(const std::string& name) override
    {
        DropWhere([&](const Watch& watch) { return watch.first == name; });
    }
    void RemoveEvent(EventInterface* handler) override
    {
        DropWhere([&](const Watch& watch) { return watch.second == handler; });
    }
    void Clear() override
    {
        DropWhere([](const Watch&) { return true; });
    }

    void Dispatch() override
    {
        std::vector<std::pair<Watch, int>> posted;
        {
            std::lock_guard guard(m_lock);
            if (!m_fired)
                return;
            std::vector<ISC_ULONG> counts = TakeAnswer();
            // A first answer not yet awaited gives the counts so far.
            if (!std::exchange(m_baseline, false))
                for (size_t i = 0; i < m_watched.size(); ++i)
                    if (counts[i] > 0)
                        posted.emplace_back(m_watched[i], static_cast<int>(counts[i]));
        }
        // Handlers may drop events, which takes the lock.
        for (const auto& [watch, count] : posted)
            watch.second->ibppEventHandler(this, watch.first, count);
    }

private:
    static constexpr size_t kMaxEvents = 15;
    using Watch = std::pair<std::string, EventInterface*>;

    template <typename Predicate>
    void DropWhere(Predicate predicate)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_watched, predicate);
        Rebuild();
    }

    // The event block: a version byte, then each name with its count.
    void Rebuild()
    {
        Cancel();
        m_events.assign(1, 1);
        for (const auto& watch : m_watched) {
            m_events.push_back(static_cast<unsigned char>(watch.first.size()));
            m_events.insert(m_events.end(), watch.first.begin(), watch.first.end());
            m_events.insert(m_events.end(), 4, 0);
        }
        {
            std::lock_guard answer(m_answer);
            m_result = m_events;
            m_fired = false;
        }
        m_baseline = true;
        if (m_watched.empty())
            return;
        Queue();
        // The server's first answer gives the counts so far, read when its
        // answer leaves: awaited here, it cannot swallow a post made after
        // the change, however late a busy server sends it.
        {
            std::unique_lock answer(m_answer);
            if (!m_answered.wait_for(answer, std::chrono::seconds(5), [this] { return m_fired.load(); }))
                return;
        }
        TakeAnswer();
        m_baseline = false;
    }

    // Takes the answer's counts into the block, queues it again and gives
    // what each count grew by.
    std::vector<ISC_ULONG> TakeAnswer()
    {
        std::vector<ISC_ULONG> counts(kMaxEvents);
        {
            std::lock_guard answer(m_answer);
            m_fired = false;
            isc_event_counts(counts.data(), static_cast<short>(m_events.size()), m_events.data(), m_result.data());
        }
        Queue();
        return counts;
    }

    void Queue()
    {
        ISC_STATUS_ARRAY status;
        auto* database = static_cast<DatabaseImpl*>(m_database.get());
        isc_que_events(status, database->Handle(), &m_id, static_cast<short>(m_events.size()), m_events.data(),
                       &EventsImpl::Posted, this);
        Check(status, "Events::Queue");
        m_queued = true;
    }

    void Cancel()
    {
        if (!m_queued)
            return;
        m_queued = false;
        ISC_STATUS_ARRAY status;
        auto* database = static_cast<DatabaseImpl*>(m_database.get());
        isc_cancel_events(status, database->Handle(), &m_id);
    }

    // Called on a thread of the client library.
    static void Posted(void* self, ISC_USHORT length, const ISC_UCHAR* updated)
    {
        auto* events = static_cast<EventsImpl*>(self);
        if (!updated || length == 0)
            return;
        std::lock_guard guard(events->m_answer);
        // A queue cancelled by a change of the names may still answer; its
        // block is not the one watched now.
        if (!SameNames(updated, length, events->m_result))
            return;
        std::copy_n(updated, length, events->m_result.begin());
        events->m_fired = true;
        events->m_answered.notify_all();
    }

    // The answer holds the block's names in its order, each with its count.
    static bool SameNames(const ISC_UCHAR* answer, size_t length, const std::vector<unsigned char>& block)
    {
        if (length != block.size())
            return false;
        for (size_t at = 1; at < length; at += 1 + block[at] + 4)
            if (!std::equal(block.begin() + long(at), block.begin() + long(at + 1 + block[at]), answer + at))
                return false;
        return true;
    }

    Database m_database;
    std::recursive_mutex m_lock;
    std::mutex m_answer;
    std::condition_variable m_answered;
    std::vector<Watch> m_watched;
    std::vector<unsigned char> m_events, m_result;
    ISC_LONG m_id = 0;
    bool m_queued = false;
    bool m_baseline = true;
    std::atomic<bool> m_fired{false};
};

class ServiceImpl final : public IService {
public:
    ServiceImpl(std::string server, std::string user, std::string password)
        : m_server(std::move(server)), m_user(std::move(user)), m_password(std::move(password))
    {
    }
    ~ServiceImpl() override
    {
        if (m_handle)
            DropAttachment();
    }

    void Connect() override
    {
        if (m_handle)
            return;
        std::string spb{static_cast<char>(isc_spb_version), static_cast<char>(isc_spb_current_version)};
        AddText(spb, isc_spb_user_name, m_user);
        AddText(spb, isc_spb_password, m_password);
        std::string name = (m_server.empty() ? std::string() : m_server + ":") + "service_mgr";
        ISC_STATUS_ARRAY status;
        isc_service_attach(status, 0, name.c_str(), &m_handle, static_cast<unsigned short>(spb.size()), spb.data());
        Check(status, "Service::Connect");
    }
    void Disconnect() override
    {
        if (!m_handle)
            return;
        ISC_STATUS_ARRAY status;
        isc_service_detach(status, &m_handle);
        m_handle = 0;
        Check(status, "Service::Disconnect");
    }
    void AddUser(const std::string& name, const std::string& password) override
    {
        ChangeUser(isc_action_svc_add_user, name, password, "Service::AddUser");
    }
    void ModifyUser(const std::string& name, const std::string& password) override
    {
        ChangeUser(isc_action_svc_modify_user, name, password, "Service::ModifyUser");
    }

private:
    // Service requests carry their texts with two length bytes.
    static void AddArgument(std::string& request, char tag, const std::string& text)
    {
        request += tag;
        request += static_cast<char>(text.size() & 0xff);
        request += static_cast<char>(text.size() >> 8);
        request += text;
    }

    void ChangeUser(char action, const std::string& name, const std::string& password, const char* origin)
    {
        std::string request(1, action);
        AddArgument(request, isc_spb_sec_username, name);
        AddArgument(request, isc_spb_sec_password, password);
        ISC_STATUS_ARRAY status;
        isc_service_start(status, &m_handle, nullptr, static_cast<unsigned short>(request.size()), request.data());
        try {
            Check(status, origin);
            Wait(origin);
        } catch (const Exception&) {
            // The server goes on winding a failed request up for a moment and
            // refuses the attachment's next one as busy: a new attachment is
            // free at once.
            DropAttachment();
            Connect();
            throw;
        }
    }
    void DropAttachment()
    {
        ISC_STATUS_ARRAY status;
        isc_service_detach(status, &m_handle);
        m_handle = 0;
    }

    // Reads the service's output until it ends, so that its failure is heard.
    void Wait(const char* origin)
    {
        const char item = isc_info_svc_line;
        for (;;) {
            char buffer[1024] = {};
            ISC_STATUS_ARRAY status;
            isc_service_query(status, &m_handle, nullptr, 0, nullptr, 1, &item, sizeof buffer, buffer);
            Check(status, origin);
            if (buffer[0] != item || isc_vax_integer(buffer + 1, 2) == 0)
                return;
        }
    }

    std::string m_server, m_user, m_password;
    isc_svc_handle m_handle = 0;
};

// A descriptor area with room for its variables' values and NULL marks.
class Area {
public:
    Area() { Resize(1); }
    XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(m_storage.data()); }
    const XSQLDA* Get() const { return reinterpret_cast<const XSQLDA*>(m_storage.data()); }
    void Resize(int count)
    {
        m_storage.assign(XSQLDA_LENGTH(count) / sizeof(ISC_INT64) + 1, 0);
        Get()->version = SQLDA_VERSION1;
        Get()->sqln = static_cast<short>(count);
    }
    // Gives every variable a buffer of its described size.
    void Bind()
    {
        XSQLDA* area = Get();
        m_values.assign(area->sqld, {});
        m_nulls.assign(area->sqld, 0);
        for (int i = 0; i < area->sqld; ++i) {
            XSQLVAR& var = area->sqlvar[i];
            m_values[i].assign(var.sqllen + sizeof(short) + 8, 0);
            var.sqldata = m_values[i].data();
            var.sqlind = &m_nulls[i];
        }
    }
    // Replaces an input variable's type and value; the server converts it.
    void Assign(int index, short type, const void* data, size_t size)
    {
        XSQLVAR& var = Get()->sqlvar[index];
        m_values[index].assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        var.sqltype = static_cast<short>(type | 1);
        var.sqlscale = 0;
        var.sqlsubtype = 0;
        var.sqllen = static_cast<short>(size);
        var.sqldata = m_values[index].data();
        m_nulls[index] = 0;
    }
    void SetNull(int index)
    {
        Get()->sqlvar[index].sqltype |= 1;
        m_nulls[index] = -1;
    }

private:
    std::vector<ISC_INT64> m_storage;
    std::vector<std::vector<char>> m_values;
    std::vector<short> m_nulls;
};

class StatementImpl final : public IStatement {
public:
    StatementImpl(Database database, Transaction transaction)
        : m_database(std::move(database)), m_transaction(std::move(transaction))
    {
    }
    ~StatementImpl() override { Free(); }

    void Prepare(const std::string& sql) override
    {
        Free();
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, Db()->Handle(), &m_handle);
        Check(status, "Statement::Prepare");
        m_out.Resize(1);
        isc_dsql_prepare(status, Tr()->Handle(), &m_handle, 0, sql.c_str(), kDialect, m_out.Get());
        Check(status, "Statement::Prepare");
        if (m_out.Get()->sqld > m_out.Get()->sqln) {
            m_out.Resize(m_out.Get()->sqld);
            isc_dsql_describe(status, &m_handle, kDialect, m_out.Get());
            Check(status, "Statement::Prepare");
        }
        m_out.Bind();
        m_in.Resize(1);
        isc_dsql_describe_bind(status, &m_handle, kDialect, m_in.Get());
        Check(status, "Statement::Prepare");
        if (m_in.Get()->sqld > m_in.Get()->sqln) {
            m_in.Resize(m_in.Get()->sqld);
            isc_dsql_describe_bind(status, &m_handle, kDialect, m_in.Get());
            Check(status, "Statement::Prepare");
        }
        m_in.Bind();
        m_type = StatementType();
    }

    void Execute(const std::string& sql) override
    {
        if (!sql.empty())
            Prepare(sql);
        ISC_STATUS_ARRAY status;
        CloseCursor();
        XSQLDA* in = m_in.Get()->sqld ? m_in.Get() : nullptr;
        if (m_type == isc_info_sql_stmt_exec_procedure) {
            isc_dsql_execute2(status, Tr()->Handle(), &m_handle, kDialect, in, m_out.Get());
            m_procedureRow = true;
        } else {
            isc_dsql_execute(status, Tr()->Handle(), &m_handle, kDialect, in);
            m_cursorOpen = m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
        }
        Check(status, "Statement::Execute");
    }

    bool Fetch() override
    {
        if (m_procedureRow) {
            m_procedureRow = false;
            return m_out.Get()->sqld > 0;
        }
        if (!m_cursorOpen)
            return false;
        ISC_STATUS_ARRAY status;
        ISC_STATUS result = isc_dsql_fetch(status, &m_handle, kDialect, m_out.Get());
        if (result == 100) {
            CloseCursor();
            return false;
        }
        Check(status, "Statement::Fetch");
        return true;
    }

    void Close() override { Free(); }
    Database DatabasePtr() const override { return m_database; }
    Transaction TransactionPtr() const override { return m_transaction; }
    int Columns() const override { return m_out.Get()->sqld; }
    int Parameters() const override { return m_in.Get()->sqld; }

    bool IsNull(int column) const override
    {
        const XSQLVAR& var = Var(column);
        return (var.sqltype & 1) && *var.sqlind < 0;
    }

    bool Get(int column, int16_t& value) const override { return GetNumber(column, value); }
    bool Get(int column, int32_t& value) const override { return GetNumber(column, value); }
    bool Get(int column, int64_t& value) const override { return GetNumber(column, value); }
    bool Get(int column, float& value) const override { return GetNumber(column, value); }
    bool Get(int column, double& value) const override { return GetNumber(column, value); }

    bool Get(int column, std::string& value) const override
    {
        if (IsNull(column))
            return true;
        value = ColumnAsText(column);
        return false;
    }

    bool Get(int column, Timestamp& value) const override
    {
        if (IsNull(column))
            return true;
        const XSQLVAR& var = Var(column);
        if ((var.sqltype & ~1) != SQL_TIMESTAMP)
            throw SQLException("Statement::Get", "column is not a timestamp", 0, 0);
        tm time{};
        isc_decode_timestamp(reinterpret_cast<ISC_TIMESTAMP*>(var.sqldata), &time);
        value = {time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec};
        return false;
    }

    bool Get(int column, IBlob& value) const override
    {
        if (IsNull(column))
            return true;
        const XSQLVAR& var = Var(column);
        if ((var.sqltype & ~1) != SQL_BLOB)
            throw SQLException("Statement::Get", "column is not a blob", 0, 0);
        static_cast<BlobImpl&>(value).SetId(*reinterpret_cast<const ISC_QUAD*>(var.sqldata));
        return false;
    }

    std::string ColumnAsText(int column) const override
    {
        if (IsNull(column))
            return {};
        const XSQLVAR& var = Var(column);
        switch (var.sqltype & ~1) {
        case SQL_TEXT: return std::string(var.sqldata, var.sqllen);
        case SQL_VARYING: {
            uint16_t length;
            std::memcpy(&length, var.sqldata, sizeof length);
            return std::string(var.sqldata + sizeof length, length);
        }
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double number = 0;
            GetNumber(column, number);
            char text[64];
            std::snprintf(text, sizeof text, "%.15g", number);
            return text;
        }
        case SQL_TIMESTAMP: {
            Timestamp time{};
            Get(column, time);
            char text[64];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                          time.hour, time.minute, time.second);
            return text;
        }
        default: {
            int64_t number = 0;
            GetNumber(column, number);
            if (var.sqlscale >= 0)
                return std::to_string(number);
            double scaled = 0;
            GetNumber(column, scaled);
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", -var.sqlscale, scaled);
            return text;
        }
        }
    }

    void Set(int parameter, int64_t value) override
    {
        m_in.Assign(Index(parameter, m_in), SQL_INT64, &value, sizeof value);
    }
    void Set(int parameter, double value) override
    {
        m_in.Assign(Index(parameter, m_in), SQL_DOUBLE, &value, sizeof value);
    }
    void Set(int parameter, const std::string& value) override
    {
        m_in.Assign(Index(parameter, m_in), SQL_TEXT, value.data(), value.size());
    }
    void Set(int parameter, const IBlob& value) override
    {
        const ISC_QUAD& id = static_cast<const BlobImpl&>(value).Id();
        m_in.Assign(Index(parameter, m_in), SQL_BLOB, &id, sizeof id);
    }
    void SetNull(int parameter) override { m_in.SetNull(Index(parameter, m_in)); }

private:
    DatabaseImpl* Db() { return static_cast<DatabaseImpl*>(m_database.get()); }
    TransactionImpl* Tr()
    {
        auto* transaction = static_cast<TransactionImpl*>(m_transaction.get());
        if (!transaction->Started())
            transaction->Start();
        return transaction;
    }

    static int Index(int number, const Area& area)
    {
        if (number < 1 || number > area.Get()->sqld)
            throw SQLException("Statement", "column or parameter number out of range", 0, 0);
        return number - 1;
    }
    const XSQLVAR& Var(int column) const { return m_out.Get()->sqlvar[Index(column, m_out)]; }

    template <typename T>
    bool GetNumber(int column, T& value) const
    {
        if (IsNull(column))
            return true;
        const XSQLVAR& var = Var(column);
        int64_t whole = 0;
        double real = 0;
        bool isReal = false;
        switch (var.sqltype & ~1) {
        case SQL_SHORT: whole = *reinterpret_cast<const int16_t*>(var.sqldata); break;
        case SQL_LONG: whole = *reinterpret_cast<const int32_t*>(var.sqldata); break;
        case SQL_INT64: whole = *reinterpret_cast<const int64_t*>(var.sqldata); break;
        case SQL_BOOLEAN: whole = *reinterpret_cast<const unsigned char*>(var.sqldata); break;
        case SQL_FLOAT: real = *reinterpret_cast<const float*>(var.sqldata), isReal = true; break;
        case SQL_DOUBLE: real = *reinterpret_cast<const double*>(var.sqldata), isReal = true; break;
        case SQL_TEXT:
        case SQL_VARYING: real = std::strtod(ColumnAsText(column).c_str(), nullptr), isReal = true; break;
        default: throw SQLException("Statement::Get", "column type cannot be read as a number", 0, 0);
        }
        if (!isReal && var.sqlscale < 0) {
            real = static_cast<double>(whole) / std::pow(10.0, -var.sqlscale);
            isReal = true;
        }
        value = isReal ? static_cast<T>(std::is_integral_v<T> ? std::llround(real) : real) : static_cast<T>(whole);
        return false;
    }

    char StatementType()
    {
        const char item = isc_info_sql_stmt_type;
        char buffer[16] = {};
        ISC_STATUS_ARRAY status;
        isc_dsql_sql_info(status, &m_handle, 1, &item, sizeof buffer, buffer);
        Check(status, "Statement::Prepare");
        return static_cast<char>(InfoValue(buffer, item));
    }

    void CloseCursor()
    {
        m_procedureRow = false;
        if (!m_cursorOpen)
            return;
        m_cursorOpen = false;
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_close);
    }

    void Free()
    {
        CloseCursor();
        if (!m_handle)
            return;
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_drop);
        m_handle = 0;
    }

    Database m_database;
    Transaction m_transaction;
    isc_stmt_handle m_handle = 0;
    Area m_out, m_in;
    char m_type = 0;
    bool m_cursorOpen = false;
    bool m_procedureRow = false;
};

} // namespace

Events EventsFactory(const Database& database) { return std::make_shared<EventsImpl>(database); }

Service ServiceFactory(const std::string& server, const std::string& user, const std::string& password)
{
    return std::make_shared<ServiceImpl>(server, user, password);
}

Blob BlobFactory(const Database& database, const Transaction& transaction)
{
    return std::make_shared<BlobImpl>(database, transaction);
}

std::string SqlLiteral(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += c;
    }
    return out + "'";
}

Database DatabaseFactory(const std::string& server, const std::string& database, const std::string& user,
                         const std::string& password, const std::string& role, const std::string& charset,
                         const std::string& createParams)
{
    return std::make_shared<DatabaseImpl>(server, database, user, password, role, charset, createParams);
}

Transaction TransactionFactory(const Database& database, TAM access, TIL isolation, TLR lockResolution)
{
    return std::make_shared<TransactionImpl>(database, access, isolation, lockResolution);
}

Statement StatementFactory(const Database& database, const Transaction& transaction, const std::string& sql)
{
    auto statement = std::make_shared<StatementImpl>(database, transaction);
    if (!sql.empty())
        statement->Prepare(sql);
    return statement;
}

} // namespace IBPP
