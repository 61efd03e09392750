/*
 * Builds one JSON object from the description tables of settings, ratios, derived values, results,
 * units and table columns. description_json() opens the object and hands the same JsonWriter to
 * the write functions in turn, each adding its own keys and closing what it opened. The order of
 * those calls is the order of the keys in the output, and within an array the entries keep their
 * table's order.
 */
#include "run/describe.h"

#include "model/description.h"
#include "streams/json_writer.h"

namespace vantrel {
namespace {

// Raised when a key changes meaning or goes; new keys keep it.
constexpr int kSchema = 1;

const char* kind_name(ValueKind kind) {
  return kind == ValueKind::real ? "real" : "integer";
}

// Each entry has the same keys whatever the setting's kind. Only a setting that clamps has numeric
// limits; one that stores what it is given has null for both.
void write_settings(JsonWriter& json) {
  json.key("settings").open_array();
  for (const SettingDescription& setting : setting_descriptions) {
    const bool clamped = setting.outside == OutOfRange::clamp;
    json.open_object()
        .member("letter", std::string(1, setting.letter))
        .member("name", setting.name)
        .member("kind", kind_name(setting.kind))
        .member("default", setting.initial());
    // Whole numbers for an integer setting, as the reader stores them.
    if (clamped && setting.kind == ValueKind::integer) {
      // The cast cuts off a fraction: a limit of 2.5 would be written as 2.
      json.member("min", static_cast<long long>(setting.low))
          .member("max", static_cast<long long>(setting.high));
    } else if (clamped) {
      json.member("min", setting.low).member("max", setting.high);
    } else {
      json.key("min").null().key("max").null();
    }
    json.member("outside", clamped ? "clamp" : "stored").member("meaning", setting.meaning);
    json.close_object();
  }
  json.close_array();
}

// `order` counts from 1 along the table, the same order in which the check's set lines list the
// ratios.
void write_ratios(JsonWriter& json) {
  json.key("ratios").open_array();
  int order = 0;
  for (const RatioDescription& ratio : ratio_descriptions) {
    json.open_object()
        .member("order", ++order)
        .member("name", ratio.name)
        .member("label", ratio.label)
        .member("min", ratio.low)
        .member("min_included", ratio.low_included);
    // With `high_of` set there is no fixed number to give, so "max" is null and a client has to go
    // by "max_expression", which is written in either case.
    if (ratio.high_of != nullptr) {
      json.key("max").null();
    } else {
      json.member("max", ratio.high);
    }
    json.member("max_included", ratio.high_included)
        .member("max_expression", ratio.high_expression)
        .member("meaning", ratio.meaning)
        .close_object();
  }
  json.close_array();
}

// Finds a ratio by comparing member pointers, since a derived value refers to a field of SetInputs
// and not to a name. The result is null when no ratio has that field, so `computed_after` must
// point to a field listed in the ratio table.
const char* ratio_name(double SetInputs::*field) {
  for (const RatioDescription& ratio : ratio_descriptions) {
    if (ratio.field == field) return ratio.name;
  }
  return nullptr;
}

// "after" names the ratio whose reading makes the derived value computable; the check's set lines
// place the value right behind that same ratio.
void write_derived(JsonWriter& json) {
  json.key("derived").open_array();
  for (const DerivedDescription& derived : derived_descriptions) {
    json.open_object()
        .member("name", derived.name)
        .member("label", derived.label)
        .member("expression", derived.expression)
        .member("after", ratio_name(derived.computed_after))
        .member("meaning", derived.meaning)
        .close_object();
  }
  json.close_array();
}

void write_results(JsonWriter& json) {
  json.key("results").open_array();
  for (const ResultDescription& result : result_descriptions) {
    json.open_object()
        .member("name", result.name)
        .member("label", result.label)
        .member("group", result.group)
        .member("meaning", result.meaning)
        .close_object();
  }
  json.close_array();
}

/// The units of the physical values, and how each value turns into its ratio.
void write_units(JsonWriter& json) {
  json.key("units").open_array();
  for (const UnitDescription& unit : unit_descriptions) {
    json.open_object()
        .member("quantity", unit.quantity)
        .member("name", unit.name)
        .member("label", unit.label)
        .member("factor", unit.factor)
        .member("system", unit.system)
        .member("pint", unit.pint)
        .close_object();
  }
  // "units" has to be closed before "physical" opens, as both are members of the top object.
  json.close_array().key("physical").open_array();
  for (const PhysicalDescription& physical : physical_descriptions) {
    json.open_object()
        .member("name", physical.name)
        .member("quantity", physical.quantity)
        .member("ratio", physical.ratio)
        .key("over")
        .open_array();
    for (const char* scale : physical.over) {
      // `over` has a fixed number of places and null marks an unused one. Skipping those makes the
      // list as long as the scales in use, and empty when there are none.
      if (scale != nullptr) json.value(scale);
    }
    json.close_array().member("meaning", physical.meaning).close_object();
  }
  json.close_array();
}

/// The columns of the tables that --tables, --find and --error-estimate write.
void write_tables(JsonWriter& json) {
  // The lists sit in an object of their own, keyed by table. Each array is closed before the next
  // key is written, and the last line closes both the final array and the object.
  json.key("tables").open_object().key("results").open_array();
  for (const char* column : results_table_columns) json.value(column);
  json.close_array().key("surfaces").open_array();
  for (const char* column : surfaces_table_columns) json.value(column);
  json.close_array().key("find").open_array();
  for (const char* column : find_table_columns) json.value(column);
  json.close_array().key("samples").open_array();
  for (const char* column : samples_table_columns) json.value(column);
  json.close_array().key("errors").open_array();
  for (const char* column : errors_table_columns) json.value(column);
  json.close_array().close_object();
}

}  // namespace

std::string description_json(const std::string& version) {
  JsonWriter json(2);  // the top object's members and each entry on a line of its own
  json.open_object()
      .member("schema", kSchema)
      .member("program", "vantrel")
      .member("version", version)
      .member("integer_min", -kIntegerLimit)
      .member("integer_max", kIntegerLimit);
  write_settings(json);
  write_ratios(json);
  write_derived(json);
  write_results(json);
  write_units(json);
  write_tables(json);
  json.close_object();
  // The driver prints this string as it is, so the closing line feed has to be part of it.
  return json.text() + "\n";
}

}  // namespace vantrel
