// The fields checked by the program's own reader: the page's engine exports the reader's reading
// of one value with its bounds (web/field_check.cpp), run on an instance on the page's thread.
import { INTEGER_MAX, INTEGER_MIN, RATIOS, SETTINGS, ratioBounds, settingRange } from "./deck.js";
import { pageEngine } from "./runner.js";

// The verdicts of field_check.cpp.
const ACCEPTED = 0;
const NOT_A_NUMBER = 1;
const COMMA = 2;
const OUTSIDE = 4;

const wholeNumber = `not a whole number from ${INTEGER_MIN} to ${INTEGER_MAX}`.replaceAll("-", "−");

let checks = null;

/**
 * The reader's checks, once the engine is ready: {settings, set, accepts, real}, which give
 * messages for the bad fields ({name: message}).
 */
export function fieldChecks() {
  checks ??= pageEngine().then(readerChecks);
  return checks;
}

function readerChecks(engine) {
  const checkSetting = engine.cwrap("vantrel_check_setting", "number", ["number", "string"]);
  const checkReal = engine.cwrap("vantrel_check_real", "number", ["string"]);
  const checkSet = engine.cwrap("vantrel_check_set", "number", RATIOS.map(() => "string"));

  // A comma where a point was meant: 0,25 is the number 0 for the reader, then the comma. The
  // text mended is offered when the reader reads it as one number; `check` gives its verdict.
  const commaMessage = (text, integer, check, unmended) => {
    const mended = integer ? text.trim().replaceAll(",", "") : text.trim().replace(",", ".");
    const read = [ACCEPTED, OUTSIDE].includes(check(mended));
    if (integer) return read ? `write ${mended} without the comma` : wholeNumber;
    return read ? `write ${mended} with a point` : unmended;
  };
  const message = (verdict, text, { integer = false, bounds = "", check = checkReal,
    unmended = "one number, with a point for decimals" } = {}) => {
    if (verdict === ACCEPTED) return "";
    if (verdict === COMMA) return commaMessage(text, integer, check, unmended);
    if (verdict === OUTSIDE) return bounds;
    if (integer) return wholeNumber;
    return verdict === NOT_A_NUMBER ? "not a number" : "one number only";
  };

  return {
    /** Messages for the bad setting fields of values ({letter: text}). */
    settings(values) {
      const errors = {};
      for (const s of SETTINGS) {
        const check = (text) => checkSetting(s.letter.charCodeAt(0), text);
        const text = values[s.letter] ?? "";
        const verdict = check(text);
        if (verdict !== ACCEPTED) {
          errors[s.letter] = message(verdict, text,
            { integer: s.kind === "integer", bounds: settingRange(s), check });
        }
      }
      return errors;
    },
    /**
     * Messages for the bad ratios of a set ({name: text}); b/h's bound once L/h and L1/L pass.
     * `perSet`: a bound made of other ratios is left to each set of a study.
     */
    set(texts, { perSet = false } = {}) {
      const verdicts = checkSet(...RATIOS.map((r) => texts[r.name] ?? ""));
      const errors = {};
      RATIOS.forEach((r, i) => {
        const verdict = (verdicts >> (4 * i)) & 15;
        if (verdict === OUTSIDE && perSet && r.max_expression !== null) return;
        if (verdict !== ACCEPTED) {
          errors[r.name] = message(verdict, texts[r.name] ?? "", { bounds: ratioBounds(r) });
        }
      });
      return errors;
    },
    /** Whether the reader takes the set as written. */
    accepts(texts) {
      return checkSet(...RATIOS.map((r) => texts[r.name])) === 0;
    },
    /**
     * The message for a real that is not one, or "" (no bounds: a range or a level); `unmended`
     * for a comma that is no decimal comma.
     */
    real(text, unmended = undefined) {
      return message(checkReal(text), text, { unmended });
    },
  };
}
