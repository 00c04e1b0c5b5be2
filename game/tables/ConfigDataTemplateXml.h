#pragma once
// The keyed table of a record type whose rows are read from an XML table file by its InitData()
// (MessageTemplate). Same contract as ConfigDataTemplate: built on first use, rebuilt after a change
// of the language name, Tem() never adds rows. A missing or damaged file gives an empty table.

#include "game/tables/KeyedTable.h"

struct XmlRows;

template <typename T>
class ConfigDataTemplateXml : public KeyedTable<T, XmlRows> {};
