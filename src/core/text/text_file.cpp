/*
 * Loads a whole file and passes its text on only if it validates as UTF-8, minus one leading
 * byte-order mark.
 */
#include "core/text/text_file.h"

#include "core/files/whole_file.h"
#include "core/spreadsheet/utf8_validator.h"

namespace core {

TextFileResult readTextFile(const std::string &path)
{
    TextFileResult result;
    if (result.error = readWholeFile(path, result.text); !result.ok())
        return result;
    Utf8Validator validator;
    if (!validator.feed(result.text) || !validator.finish()) {
        // Dropped, so a result that fails here carries no half-valid text.
        result.text.clear();
        result.error = "Invalid UTF-8 sequence at byte offset " + std::to_string(*validator.errorOffset());
        return result;
    }
    if (result.text.starts_with("\xEF\xBB\xBF"))
        result.text.erase(0, 3);
    return result;
}

} // namespace core
