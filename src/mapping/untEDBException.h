// Sorts a database error into the kind of failure it was, and shows it under
// the heading of that kind.
#pragma once

#include "platform/SysUtils.h"

#include <exception>

class EDBException : public Exception
{
public:
    using Exception::Exception;

    // Any error object: the program's own errors by their message, other
    // errors by their text; a Firebird error also by its code.
    static bool isPK(const std::exception& Ae); // primary-key violation
    static bool isFK(const std::exception& Ae); // foreign-key violation
    static bool isUK(const std::exception& Ae); // unique-constraint violation
    static bool isCK(const std::exception& Ae); // check-constraint violation
    static bool isNW(const std::exception& Ae); // network or connection failure

    // Shows the error with the heading of its kind; raises nothing.
    static void TrataErroBanco(const std::exception& Ae);

    // The error's message text.
    static QString Mensagem(const std::exception& Ae);
};
