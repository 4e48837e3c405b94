#pragma once
// The PDF library's object model, for the core's readers that walk a file's objects themselves:
// its headers, opening a file with it, and the few lookups the readers share. Core only.
#include "core/pdf/page_frame.h"

#include <qpdf/DLL.h>

// The library's headers before 11.4 do not compile with clang in C++20: its JSON holds a vector of
// itself in a nested class whose destructor clang checks as constexpr while JSON is incomplete. A
// declared specialisation of that one destructor keeps clang from instantiating it there; it is
// defined, the same as the library's, once JSON is complete.
#if defined(__clang__) && (QPDF_MAJOR_VERSION < 11 || (QPDF_MAJOR_VERSION == 11 && QPDF_MINOR_VERSION < 4))
#define PELLORY_QPDF_JSON_WORKAROUND 1
class JSON;
template <>
constexpr std::vector<JSON>::~vector() noexcept;
#endif

// Nothing here uses the library's old smart pointer.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#ifdef PELLORY_QPDF_JSON_WORKAROUND
template <>
constexpr std::vector<JSON>::~vector() noexcept
{
    clear();
}
#endif

#include <functional>
#include <string>
#include <string_view>

namespace core::pdf::detail {

// Opens the file, read whole when small, and hands it to `use`; false, without calling `use`, when
// it is not a PDF or cannot be read. The library's exceptions pass through.
bool withPdfFile(const std::string &path, const std::string &password, const std::function<void(QPDF &)> &use);
// The same for a file's bytes, which need only outlive the call.
bool withPdfBytes(std::string_view bytes, const std::string &password, const std::function<void(QPDF &)> &use,
                  const char *name = "memory");

// The library makes a new null object, with a description, for every key a dictionary lacks, and
// most objects lack most keys: asking first keeps hostile files' steps cheap. Absent is
// uninitialised, which is neither null nor any type.
inline QPDFObjectHandle valueOf(QPDFObjectHandle &dictionary, const std::string &key)
{
    return dictionary.isDictionary() && dictionary.hasKey(key) ? dictionary.getKey(key) : QPDFObjectHandle();
}

// One page object's frame, from its own boxes and turn or those it inherits through /Parent; the
// renderer's defaults where they cannot be read.
PageFrame frameOfPage(QPDFObjectHandle page);

} // namespace core::pdf::detail
