// --describe: the program's description of its settings, ratios and results as JSON.
#pragma once

#include <string>

namespace vantrel {

/// The JSON object that --describe prints (model/description.h), with the schema's number and
/// `version` as --version shows it; ends in a line feed.
std::string description_json(const std::string& version);

}  // namespace vantrel
