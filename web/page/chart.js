// Line charts in SVG, drawn as the plotting tool draws them: title, axis labels, a light grid,
// a legend; each marker carries its values (data-x, data-y, data-set) for readers and tests.

const SVG = "http://www.w3.org/2000/svg";
const COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2",
  "#7f7f7f", "#bcbd22", "#17becf"];

function element(name, attributes = {}, text = null) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== null) node.textContent = text;
  return node;
}

/** About `count` round tick values covering [low, high]. */
export function ticks(low, high, count = 6) {
  if (!(high > low)) return [low];
  const raw = (high - low) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((s) => s >= raw);
  const values = [];
  for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    values.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  }
  return values;
}

function tickText(v) {
  return Number(v.toPrecision(6)).toString();
}

function domain(values, fixed) {
  if (fixed) return fixed;
  let low = Math.min(...values);
  let high = Math.max(...values);
  if (low === high) {
    low -= Math.abs(low) * 0.1 || 1;
    high += Math.abs(high) * 0.1 || 1;
  }
  const pad = (high - low) * 0.05;
  return [low - pad, high + pad];
}

/**
 * An SVG chart. series: [{label, points: [{x, y, xText, yText, set}], dashed, colour}];
 * options: {title, xLabel, yLabel, xDomain, logX, width, height}.
 */
export function lineChart(series, options) {
  const width = options.width ?? 640;
  const height = options.height ?? 380;
  const margin = { left: 64, right: 16, top: 32, bottom: 48 };
  const svg = element("svg", {
    viewBox: `0 0 ${width} ${height}`, class: "chart", role: "img",
    "aria-label": options.title,
  });
  const all = series.flatMap((s) => s.points);
  const tx = options.logX ? Math.log10 : (v) => v;
  const [x0, x1] = domain(all.map((p) => tx(p.x)), options.xDomain);
  const [y0, y1] = domain(all.map((p) => p.y), null);
  const px = (x) => margin.left + ((tx(x) - x0) / (x1 - x0)) * (width - margin.left - margin.right);
  const py = (y) => height - margin.bottom - ((y - y0) / (y1 - y0)) * (height - margin.top - margin.bottom);

  const grid = element("g", { class: "grid" });
  const xTicks = options.logX ? ticks(x0, x1).filter(Number.isInteger) : ticks(x0, x1);
  for (const t of xTicks) {
    const x = options.logX ? 10 ** t : t;
    grid.append(element("line", { x1: px(x), x2: px(x), y1: margin.top, y2: height - margin.bottom }));
    grid.append(element("text", { x: px(x), y: height - margin.bottom + 16, "text-anchor": "middle" },
      options.logX ? tickText(x) : tickText(t)));
  }
  for (const t of ticks(y0, y1)) {
    grid.append(element("line", { x1: margin.left, x2: width - margin.right, y1: py(t), y2: py(t) }));
    grid.append(element("text", { x: margin.left - 6, y: py(t) + 4, "text-anchor": "end" }, tickText(t)));
  }
  svg.append(grid);
  svg.append(element("rect", {
    x: margin.left, y: margin.top, width: width - margin.left - margin.right,
    height: height - margin.top - margin.bottom, class: "frame",
  }));
  svg.append(element("text", { x: width / 2, y: 20, "text-anchor": "middle", class: "title" }, options.title));
  svg.append(element("text", { x: width / 2, y: height - 10, "text-anchor": "middle" }, options.xLabel));
  svg.append(element("text", {
    x: 16, y: height / 2, "text-anchor": "middle", transform: `rotate(-90 16 ${height / 2})`,
  }, options.yLabel));

  const legend = element("g", { class: "legend" });
  const longest = Math.max(0, ...series.map((s) => (s.label ?? "").length));
  series.forEach((s, i) => {
    const colour = s.colour ?? COLOURS[i % COLOURS.length];
    const group = element("g", { class: "series", "data-label": s.label ?? "" });
    if (s.points.length > 1) {
      group.append(element("polyline", {
        points: s.points.map((p) => `${px(p.x)},${py(p.y)}`).join(" "),
        fill: "none", stroke: colour, "stroke-width": 1.6,
        ...(s.dashed ? { "stroke-dasharray": "6 4" } : {}),
      }));
    }
    if (!s.dashed) {
      // Copies of one marker: a study may draw thousands.
      const marker = element("circle", { r: 2.6, fill: colour, class: "point" });
      for (const p of s.points) {
        const circle = marker.cloneNode(false);
        circle.setAttribute("cx", px(p.x));
        circle.setAttribute("cy", py(p.y));
        circle.setAttribute("data-x", p.xText ?? String(p.x));
        circle.setAttribute("data-y", p.yText ?? String(p.y));
        if (p.set !== undefined) circle.setAttribute("data-set", p.set);
        group.append(circle);
      }
    }
    svg.append(group);
    if (s.label) {
      const y = margin.top + 14 + i * 16;
      const x = width - margin.right - 44 - longest * 6.6;
      legend.append(element("line", {
        x1: x, x2: x + 24, y1: y - 4, y2: y - 4, stroke: colour, "stroke-width": 1.6,
        ...(s.dashed ? { "stroke-dasharray": "6 4" } : {}),
      }));
      legend.append(element("text", { x: x + 30, y }, s.label));
    }
  });
  svg.append(legend);
  return svg;
}
