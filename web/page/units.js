// Physical values and the ratios, by the program's one table of units (`--describe`, bundled by
// web/build.sh): lengths in m or ft, the conductivity k in m/day, cm/h or ft/day, discharges per
// length of drain. A ratio times the values it is taken over (h, or L for L1/L) is the value.
import DESCRIPTION from "vantrel-description";

/** The units of a quantity ("length", "conductivity", "discharge"), in the table's order. */
export const unitsOf = (quantity) => DESCRIPTION.units.filter((u) => u.quantity === quantity);

const unit = (quantity, name) => DESCRIPTION.units.find((u) => u.quantity === quantity && u.name === name);

/** The physical value behind a ratio or result name (L behind L_h, qc behind qc_kh), or undefined. */
export const physicalOf = (name) => DESCRIPTION.physical.find((p) => p.ratio === name);

/**
 * The scale of a ratio `name` in base units (m, m/day, m3/day per m): the product of the values it
 * is taken over. `scales` gives h in m and k in m/day; `ratios` the other ratios, for L1/L's L.
 */
function scaleOf(name, scales, ratios) {
  const physical = physicalOf(name);
  let product = 1;
  for (const over of physical.over) {
    if (over in scales) product *= scales[over];
    else {
      const behind = DESCRIPTION.physical.find((p) => p.name === over);
      product *= ratios[behind.ratio] * scaleOf(behind.ratio, scales, ratios);
    }
  }
  return product;
}

/** h in m and k in m/day from their values and units. */
export function baseScales(h, lengthUnit, k, conductivityUnit) {
  return { h: h * unit("length", lengthUnit).factor, k: k * unit("conductivity", conductivityUnit).factor };
}

/** The unit of the physical value behind `name` in the system of `lengthUnit` (m or ft). */
export function unitFor(name, lengthUnit) {
  const quantity = physicalOf(name).quantity;
  const system = unit("length", lengthUnit).system;
  return unitsOf(quantity).find((u) => u.system === system);
}

/** The ratio of `value`, the physical value behind `name` in `unitName`. */
export function toRatio(name, value, unitName, scales, ratios) {
  const quantity = physicalOf(name).quantity;
  return (value * unit(quantity, unitName).factor) / scaleOf(name, scales, ratios);
}

/** The physical value behind ratio or result `name` in `unitName`. */
export function fromRatio(name, ratio, unitName, scales, ratios) {
  const quantity = physicalOf(name).quantity;
  return (ratio * scaleOf(name, scales, ratios)) / unit(quantity, unitName).factor;
}
