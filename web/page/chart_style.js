// What the interactive chart and its SVG export share: the series' looks, the ticks, the texts.

/** Colours at least 3:1 on white, and different from each other in lightness as well. */
export const COLOURS = ["#1f6fb4", "#c2410c", "#2a7d2e", "#b91c1c", "#7e4fb0", "#8a5a44"];

/** Dash patterns of a line (in CSS pixels); [] is solid. */
const DASHES = [[], [7, 4]];

/** Marker shapes, each drawn by markerPath. */
export const MARKERS = ["circle", "square", "triangle", "diamond", "cross", "plus"];

/**
 * The look of series i: a colour, a marker and a dash, so that two series differ in marker or
 * dash as well as in colour; twelve (the most levels of a study) are all different.
 */
export function seriesStyle(i, dashed = false) {
  return {
    colour: COLOURS[i % COLOURS.length],
    marker: MARKERS[i % MARKERS.length],
    dash: dashed ? DASHES[1] : DASHES[Math.floor(i / MARKERS.length) % DASHES.length],
  };
}

/** The outline of a marker of radius r at (x, y), as an SVG path (also for Path2D). */
export function markerPath(shape, x, y, r) {
  const p = (dx, dy) => `${(x + dx).toFixed(2)},${(y + dy).toFixed(2)}`;
  switch (shape) {
    case "square": return `M${p(-r, -r)}L${p(r, -r)}L${p(r, r)}L${p(-r, r)}Z`;
    case "triangle": return `M${p(0, -1.2 * r)}L${p(1.1 * r, 0.8 * r)}L${p(-1.1 * r, 0.8 * r)}Z`;
    case "diamond": return `M${p(0, -1.3 * r)}L${p(1.3 * r, 0)}L${p(0, 1.3 * r)}L${p(-1.3 * r, 0)}Z`;
    case "cross": return `M${p(-r, -r)}L${p(r, r)}M${p(r, -r)}L${p(-r, r)}`;
    case "plus": return `M${p(-1.2 * r, 0)}L${p(1.2 * r, 0)}M${p(0, -1.2 * r)}L${p(0, 1.2 * r)}`;
    default: return `M${p(r, 0)}A${r},${r} 0 1 1 ${p(-r, 0)}A${r},${r} 0 1 1 ${p(r, 0)}Z`;
  }
}

/** Open shapes are stroked only. */
export function markerFilled(shape) {
  return shape !== "cross" && shape !== "plus";
}

/**
 * Which points of a series of `count` (in view) carry a marker, for a plot `width` px wide:
 * every point where they stand apart, else a few spread along it (shifted by the series' index
 * so that series drawn together do not put theirs at the same places).
 */
export function markerStep(count, width) {
  if (count * 12 <= width) return 1;
  return Math.max(1, Math.ceil(count / 8));
}

/** About `count` round tick values covering [low, high]. */
export function linearTicks(low, high, count = 6) {
  if (!(high > low)) return [low];
  const raw = (high - low) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((s) => s >= raw);
  const values = [];
  for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    values.push(Math.abs(v) < step * 1e-9 ? 0 : Number(v.toPrecision(12)));
  }
  return values;
}

/**
 * Ticks of a log axis over [low, high] (both above 0): 1, 2 and 5 of each decade, thinned to the
 * decades alone (then every second or third) when they would be too many.
 */
export function logTicks(low, high, count = 8) {
  if (!(high > low) || !(low > 0)) return [low];
  const first = Math.floor(Math.log10(low));
  const last = Math.ceil(Math.log10(high));
  for (const mantissas of [[1, 2, 5], [1, 3], [1]]) {
    const values = [];
    for (let e = first; e <= last; e++) {
      for (const m of mantissas) {
        const v = Number((m * 10 ** e).toPrecision(12));
        if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) values.push(v);
      }
    }
    if (values.length <= count || mantissas.length === 1) {
      if (values.length >= 2) return thin(values, count);
      break;
    }
  }
  // Within less than a decade: round linear ticks.
  return linearTicks(low, high, 4).filter((v) => v > 0);
}

function thin(values, count) {
  const step = Math.ceil(values.length / count);
  return values.filter((_, i) => i % step === 0);
}

/** A tick's text: its value to six digits, as the files print numbers. */
export function tickText(v) {
  return Number(v.toPrecision(6)).toString();
}
