// The external functions, database exceptions and generators of the
// schema, each made by its statement when the database lacks it.
#pragma once

#include "mediadb/Schema.h"

#include <string>
#include <vector>

namespace zqdba {

class CUserDefinedFunction : public CSimpleObject {
public:
    CUserDefinedFunction(const char* name, const char* declaration)
        : CSimpleObject(name, std::string("DECLARE EXTERNAL FUNCTION ") + name + " " + declaration)
    {
    }
};

class CUserDefinedFunctions : public CNamedObjects {
public:
    CUserDefinedFunctions();

private:
    std::vector<CUserDefinedFunction> m_functions;
};

class CDBException : public CSimpleObject {
public:
    CDBException(const char* name, const char* message)
        : CSimpleObject(name, std::string("CREATE EXCEPTION ") + name + " " + IBPP::SqlLiteral(message) + ";")
    {
    }
};

class CDBExceptions : public CNamedObjects {
public:
    CDBExceptions();

private:
    std::vector<CDBException> m_exceptions;
};

class CGenerator : public CSimpleObject {
public:
    // A start value of 0 is the server's own start.
    CGenerator(const char* name, int32_t startValue = 0)
        : CSimpleObject(name, std::string("CREATE GENERATOR ") + name + ";"), m_startValue(startValue)
    {
    }
    void Create(IBPP::IStatement& statement) override;

private:
    int32_t m_startValue;
};

class CGenerators : public CNamedObjects {
public:
    CGenerators();

private:
    std::vector<CGenerator> m_generators;
};

} // namespace zqdba
