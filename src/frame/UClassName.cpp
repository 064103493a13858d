/*
 * Demangles a type name, falling back to the raw one on failure; std::free releases the malloc'd
 * result.
 */
#include "frame/UClassName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

QString ClassNameOf(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
}
