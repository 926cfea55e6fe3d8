// bdtmodel's report of a model summary: a text for people, or one CSV/TSV
// table (columns quantity, index, value) for scripts.
#pragma once

#include <string>

#include "tools/bdtmodel/model_summary.h"
#include "tools/text/table_format.h"

namespace bdt::modelview {

std::string summary_text(const std::string& name, const ModelSummary& s);
std::string summary_table(const ModelSummary& s, text::TableFormat format);

}  // namespace bdt::modelview
