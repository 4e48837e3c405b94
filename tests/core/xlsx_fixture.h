// Builds small XLSX packages in memory for the reader tests.
#pragma once

#include <zip.h>

#include <map>
#include <string>
#include <vector>

namespace fixture {

// A ZIP archive holding the given parts, deflated.
inline std::string zipBytes(const std::map<std::string, std::string> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    // A null pointer with length 0 starts an empty in-memory buffer that libzip grows as the
    // archive is written.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Takes a second reference, because zip_close releases the one the archive owns. Without it
    // the buffer would be gone before its bytes are read back below.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // The loop binds by reference to the map's own strings, which matters for the sources made
    // from them. Entries are added in key order, so "[Content_Types].xml" comes before the "xl/"
    // parts.
    for (const auto &[name, content] : parts) {
        // The final 0 leaves ownership with the caller: libzip keeps only the pointer and reads
        // the content during zip_close, so the map must stay alive and unchanged until then.
        zip_source_t *source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // Compression and writing happen here, so the buffer holds no archive before this call.
    zip_close(archive);
    std::string bytes;
    zip_source_open(buffer);
    // Seeking to the end and asking for the position gives the archive's size; the source is then
    // rewound for the read.
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    // Drops the reference kept above, which is the last one once the archive is closed.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Both arguments are spliced in as raw XML: sheetData is the row markup, and afterData holds
// elements that follow the sheetData element. Callers escape text themselves.
inline std::string sheetXml(const std::string &sheetData, const std::string &afterData = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetData + "</sheetData>" + afterData + "</worksheet>";
}

inline std::string sharedStringsXml(const std::vector<std::string> &items)
{
    // A cell refers to an item by its position from 0. Each item is the inner markup of an si
    // element, so plain text must arrive already wrapped in its t element.
    std::string xml = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const std::string &item : items)
        xml += "<si>" + item + "</si>";
    return xml + "</sst>";
}

// Style indexes: 0 General, 1 built-in date 14, 2 "h:mm:ss", 3 percent (10),
// 4 "[Red]0.00", 5 "\"d\"0" (a quoted d), 6 "yyyy-mm-dd".
inline std::string stylesXml()
{
    // A cell's style number picks an xf by position, not by numFmtId: style 4 is the fifth xf,
    // whose numFmtId 165 leads to "[Red]0.00".
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
           "<numFmt numFmtId=\"164\" formatCode=\"h:mm:ss\"/>"
           "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00\"/>"
           "<numFmt numFmtId=\"166\" formatCode=\"&quot;d&quot;0\"/>"
           "<numFmt numFmtId=\"167\" formatCode=\"yyyy-mm-dd\"/>"
           "</numFmts><cellXfs>"
           "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"10\"/>"
           "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>"
           "</cellXfs></styleSheet>";
}

// The parts of a workbook with the given sheets; sheet i (from 1) is
// xl/worksheets/sheet<i>.xml and comes from sheets[i - 1].
inline std::map<std::string, std::string> workbookParts(const std::vector<std::string> &sheetNames,
                                                        const std::vector<std::string> &sheets,
                                                        const std::string &workbookPr = {})
{
    std::map<std::string, std::string> parts;
    std::string workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                           workbookPr + "<sheets>";
    // Targets are relative to xl/. The shared strings relationship is written every time, though
    // this function adds no such part; singleSheet supplies it.
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rIdS\" Type=\"http://x/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                       "<Relationship Id=\"rIdT\" Type=\"http://x/relationships/styles\" Target=\"styles.xml\"/>";
    for (std::size_t i = 0; i < sheetNames.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // The rId ties this entry to the relationship of the same number: the second sheet gets
        // rId2 and worksheets/sheet2.xml. The name is not escaped.
        workbook += "<sheet name=\"" + sheetNames[i] + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://x/relationships/worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        // With more names than sheets, the surplus sheets are declared in the workbook but have no
        // part; surplus sheet contents are ignored.
        if (i < sheets.size())
            parts["xl/worksheets/sheet" + n + ".xml"] = sheets[i];
    }
    parts["xl/workbook.xml"] = workbook + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    parts["xl/styles.xml"] = stylesXml();
    parts["[Content_Types].xml"] = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    return parts;
}

// One sheet named Sheet1 with the given rows, the styles above and these
// shared strings.
inline std::string singleSheet(const std::string &sheetData, const std::vector<std::string> &sharedStrings = {},
                               const std::string &afterData = {})
{
    auto parts = workbookParts({"Sheet1"}, {sheetXml(sheetData, afterData)});
    // Added even when the list is empty, so that the relationship always has a target.
    parts["xl/sharedStrings.xml"] = sharedStringsXml(sharedStrings);
    return zipBytes(parts);
}

} // namespace fixture
