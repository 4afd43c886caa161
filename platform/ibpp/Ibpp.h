// The object interface to the database server that the media database
// layer is written against: a database attachment, transactions and
// statements with bound parameters and typed getters, and the exception
// every failing call throws.
//
// On Linux it is a thin layer over the server's client C API (libfbclient):
// handles are shared, reference-counted objects made by the factories, as
// the layer expects; a failing client call throws `SQLException` carrying
// the SQL code and the first engine status code of the server's answer.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace IBPP {

enum TAM { amWrite, amRead };
enum TIL { ilConcurrency, ilReadDirty, ilReadCommitted, ilConsistency };
enum TLR { lrWait, lrNoWait };

class Exception : public std::exception {
public:
    virtual const char* Origin() const noexcept = 0;
    virtual const char* ErrorMessage() const noexcept = 0;
    virtual int SqlCode() const noexcept = 0;
    virtual int EngineCode() const noexcept = 0;
    const char* what() const noexcept override { return ErrorMessage(); }
};

// A failure reported by the server or the client library.
class SQLException : public Exception {
public:
    SQLException(std::string origin, std::string message, int sqlCode, int engineCode);
    const char* Origin() const noexcept override { return m_origin.c_str(); }
    const char* ErrorMessage() const noexcept override { return m_message.c_str(); }
    int SqlCode() const noexcept override { return m_sqlCode; }
    int EngineCode() const noexcept override { return m_engineCode; }

private:
    std::string m_origin;
    std::string m_message;
    int m_sqlCode;
    int m_engineCode;
};

// A TIMESTAMP value of the server.
struct Timestamp {
    int year, month, day, hour, minute, second;
};

class IDatabase;
class ITransaction;
class IStatement;
class IBlob;
class IService;
class IEvents;
using Database = std::shared_ptr<IDatabase>;
using Transaction = std::shared_ptr<ITransaction>;
using Statement = std::shared_ptr<IStatement>;
using Blob = std::shared_ptr<IBlob>;
using Service = std::shared_ptr<IService>;
using Events = std::shared_ptr<IEvents>;

class IDatabase {
public:
    virtual ~IDatabase() = default;
    // Creates the database file (and leaves it attached) with the creation
    // parameters the factory was given.
    virtual void Create(int dialect) = 0;
    virtual void Connect() = 0;
    virtual bool Connected() const = 0;
    virtual void Disconnect() = 0;
};

class ITransaction {
public:
    virtual ~ITransaction() = default;
    virtual void Start() = 0;
    virtual bool Started() const = 0;
    virtual void Commit() = 0;
    // Commits and goes on in the same transaction.
    virtual void CommitRetain() = 0;
    virtual void Rollback() = 0;
};

// A statement on one transaction. Columns and parameters count from 1.
// Getters answer true for a NULL value and leave their output unchanged.
class IStatement {
public:
    virtual ~IStatement() = default;
    virtual void Prepare(const std::string& sql) = 0;
    // Executes the prepared statement, or prepares and executes the text.
    virtual void Execute(const std::string& sql = std::string()) = 0;
    // The next row of a select; false when there is none.
    virtual bool Fetch() = 0;
    virtual void Close() = 0;
    virtual Database DatabasePtr() const = 0;
    virtual Transaction TransactionPtr() const = 0;
    virtual int Columns() const = 0;
    virtual int Parameters() const = 0;
    virtual bool IsNull(int column) const = 0;
    virtual bool Get(int column, int16_t& value) const = 0;
    virtual bool Get(int column, int32_t& value) const = 0;
    virtual bool Get(int column, int64_t& value) const = 0;
    virtual bool Get(int column, float& value) const = 0;
    virtual bool Get(int column, double& value) const = 0;
    virtual bool Get(int column, std::string& value) const = 0;
    virtual bool Get(int column, Timestamp& value) const = 0;
    // Points the blob at the column's blob.
    virtual bool Get(int column, IBlob& value) const = 0;
    // The column's value written as text, whatever its type ("" for NULL).
    virtual std::string ColumnAsText(int column) const = 0;
    virtual void Set(int parameter, int64_t value) = 0;
    virtual void Set(int parameter, double value) = 0;
    virtual void Set(int parameter, const std::string& value) = 0;
    virtual void Set(int parameter, const IBlob& value) = 0;
    virtual void SetNull(int parameter) = 0;
};

// A blob of one transaction: created and written, or pointed at a
// column's blob by a statement getter and opened to be read.
class IBlob {
public:
    virtual ~IBlob() = default;
    virtual void Create() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Up to size bytes, in as many segments as needed; the count read.
    virtual int Read(void* buffer, int size) = 0;
    virtual void Write(const void* data, int size) = 0;
    // The total size of the opened blob in bytes.
    virtual int Size() = 0;
};

// The service manager of a server, for the users of its security database.
class IService {
public:
    virtual ~IService() = default;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void AddUser(const std::string& name, const std::string& password) = 0;
    // Gives an existing user a new password.
    virtual void ModifyUser(const std::string& name, const std::string& password) = 0;
};

// Told of the events it watches, on the thread that dispatches them.
class EventInterface {
public:
    virtual ~EventInterface() = default;
    virtual void ibppEventHandler(IEvents* events, const std::string& name, int count) = 0;
};

// Events of one database that handlers watch. The server tells of posted
// events at any time; Dispatch hands them to their handlers.
class IEvents {
public:
    virtual ~IEvents() = default;
    // Watches the event for the handler; at most 15 events.
    virtual void Add(const std::string& name, EventInterface* handler) = 0;
    virtual void Drop(const std::string& name) = 0;
    // Drops every event the handler watches.
    virtual void RemoveEvent(EventInterface* handler) = 0;
    virtual void Clear() = 0;
    // Calls the handlers of the events posted since the last call.
    virtual void Dispatch() = 0;
};

// The text as an SQL string literal: between single quotes, each quote doubled.
std::string SqlLiteral(const std::string& text);

// server: empty for the client's local engine, else "host/port".
Database DatabaseFactory(const std::string& server, const std::string& database, const std::string& user,
                         const std::string& password, const std::string& role = {}, const std::string& charset = {},
                         const std::string& createParams = {});
Transaction TransactionFactory(const Database& database, TAM access = amWrite, TIL isolation = ilConcurrency,
                               TLR lockResolution = lrWait);
Statement StatementFactory(const Database& database, const Transaction& transaction,
                           const std::string& sql = std::string());
Blob BlobFactory(const Database& database, const Transaction& transaction);
Events EventsFactory(const Database& database);
// server as for DatabaseFactory; user and password of an administrator.
Service ServiceFactory(const std::string& server, const std::string& user, const std::string& password);

} // namespace IBPP
