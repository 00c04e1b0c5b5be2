#pragma once
// A table of text rows read from an XML table file: root element "XML_TABLE", one child element
// per row (any element name), the row's attributes its fields and the value of its first attribute
// its key. Files are read whole through the engine's file utilities, so asset search paths apply.

#include <map>
#include <string>

#include "game/tables/XmlTableAttributes.h"

class XmlTable {
  public:
    XmlTable() = default;
    virtual ~XmlTable();
    XmlTable(const XmlTable&) = delete;
    XmlTable& operator=(const XmlTable&) = delete;

    // Adds the rows of the file; a row whose key is already present, or an element without
    // attributes, is skipped. A missing, empty or damaged file, or one without the root
    // "XML_TABLE", adds nothing and logs why (tag "XmlTable").
    void parse(std::string path);

    // Every row by key, byte-wise key order. The table owns the rows.
    const std::map<std::string, XmlTableAttributes*>& queryAttributes() const { return _rows; }
    // The row of `key`, or null; the table is not changed.
    XmlTableAttributes* queryAttribute(std::string key) const;

  private:
    std::map<std::string, XmlTableAttributes*> _rows;
};
