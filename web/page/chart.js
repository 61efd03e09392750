// The page's line charts, drawn by uPlot on a canvas (it draws a study of 20,000 sets at once
// and zooms it at once): a title, the plot with a legend beside it, a read-out of the nearest
// point on hover and from the keyboard, zoom by dragging or with + and −, reset, export as PNG
// and as SVG (chart_svg.js), and the numbers in a table for those who cannot see the chart.
import uPlot from "uplot";
import { linearTicks, logTicks, markerFilled, markerPath, markerStep, seriesStyle,
  tickText } from "./chart_style.js";
import { chartSvg } from "./chart_svg.js";
import { saveBytes } from "./download.js";
import { keepFocus } from "./focus.js";

const FONT = "12px system-ui, sans-serif";
const LABEL_FONT = "13px system-ui, sans-serif";
const SVG_NS = "http://www.w3.org/2000/svg";

function element(name, attributes = {}, text = null) {
  const node = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text !== null) node.textContent = text;
  return node;
}

/** A small picture of a series' line and marker, for the legend. */
function swatch(style) {
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("width", "30");
  svg.setAttribute("height", "12");
  svg.setAttribute("aria-hidden", "true");
  const line = document.createElementNS(SVG_NS, "path");
  line.setAttribute("d", "M1,6H29");
  const mark = document.createElementNS(SVG_NS, "path");
  mark.setAttribute("d", markerPath(style.marker, 15, 6, 3.5));
  for (const node of [line, mark]) {
    node.setAttribute("stroke", style.colour);
    node.setAttribute("stroke-width", "1.6");
    node.setAttribute("fill", "none");
  }
  if (style.dash.length) line.setAttribute("stroke-dasharray", style.dash.join(" "));
  if (markerFilled(style.marker)) mark.setAttribute("fill", style.colour);
  svg.append(line, mark);
  return svg;
}

/** The x values of all series, in order, and each series' y at them (null where it has none). */
function aligned(series) {
  const xs = [...new Set(series.flatMap((s) => s.points.map((p) => p.x)))].sort((a, b) => a - b);
  const at = new Map(xs.map((x, i) => [x, i]));
  return [xs, ...series.map((s) => {
    const ys = new Array(xs.length).fill(null);
    for (const p of s.points) ys[at.get(p.x)] = p.y;
    return ys;
  })];
}

// The chart of each container, to be let go (its observer and uPlot's listeners) when replaced.
const charts = new WeakMap();

/** Replaces the chart in `container` (if any) with `nodes`. */
export function replaceChart(container, ...nodes) {
  const release = charts.get(container);
  if (release) release();
  charts.delete(container);
  container.replaceChildren(...nodes);
}

/**
 * A chart in `container`. content: {title, note, xLabel, yLabel, logX, xDomain, fileBase, dataTable,
 * series: [{label, dashed, points: [{x, y, xText, yText, set}]}]}.
 */
export function showChart(container, content) {
  const styles = content.series.map((s, i) => seriesStyle(i, s.dashed));
  const figure = element("figure", { class: "chart" });
  const title = element("figcaption", { class: "chart-title" }, content.title);
  const plotBox = element("div", {
    class: "chart-plot", tabindex: "0", role: "group",
    "aria-label": `${content.title}. Arrow keys read the points, + and − zoom, Escape resets.`,
  });
  const legend = element("ul", { class: "chart-legend" });
  content.series.forEach((s, i) => {
    const item = element("li");
    item.append(swatch(styles[i]), document.createTextNode(s.label));
    legend.append(item);
  });
  const body = element("div", { class: "chart-body" });
  body.append(plotBox, legend);
  const readout = element("p", { class: "chart-readout", "aria-live": "polite" });
  const tools = element("p", { class: "chart-tools" });
  const button = (action, label, file) => {
    const b = element("button", { type: "button", "data-action": action, ...(file ? { "data-file": file } : {}) }, label);
    tools.append(b, " ");
    return b;
  };
  const resetButton = button("reset", "Reset zoom");
  const pngButton = button("png", "Save as PNG", `${content.fileBase}.png`);
  const svgButton = button("svg", "Save as SVG", `${content.fileBase}.svg`);
  figure.append(title);
  if (content.note) figure.append(element("p", { class: "chart-note" }, content.note));
  figure.append(body, readout, tools);
  if (content.dataTable) figure.append(dataTable(content));
  replaceChart(container, figure);

  const data = aligned(content.series);
  const all = content.series.flatMap((s) => s.points);
  const fullX = content.xDomain ?? [Math.min(...all.map((p) => p.x)), Math.max(...all.map((p) => p.x))];
  if (fullX[0] === fullX[1]) fullX[1] = fullX[0] + (content.logX ? fullX[0] : 1);
  let selected = null;  // {s, k}: series s, its point k
  const mark = element("div", { class: "chart-mark", hidden: "" });

  const plotHeight = (width) => Math.round(Math.max(220, Math.min(380, width * 0.62)));
  const width = Math.max(200, plotBox.clientWidth || 640);
  const plot = new uPlot({
    width,
    height: plotHeight(width),
    legend: { show: false },
    cursor: { drag: { x: true, y: false, setScale: true }, points: { show: false } },
    scales: {
      x: { time: false, distr: content.logX ? 3 : 1, log: 10, range: (u, min, max) => (min === null ? fullX : [min, max]) },
    },
    axes: [
      {
        label: content.xLabel, font: FONT, labelFont: LABEL_FONT, stroke: "#222", size: 36, labelSize: 22,
        grid: { stroke: "rgba(0,0,0,0.12)", width: 1 }, ticks: { stroke: "rgba(0,0,0,0.3)", width: 1 },
        // Every tick labelled: uPlot's log axis would label the decades alone.
        filter: (u, splits) => splits,
        splits: (u, i, min, max) => (min === null ? [] : content.logX ? logTicks(min, max)
          : linearTicks(min, max, u.width < 420 ? 4 : 6)),
        values: (u, values) => values.map((v) => (v === null ? "" : tickText(v))),
      },
      {
        label: content.yLabel, font: FONT, labelFont: LABEL_FONT, stroke: "#222", size: 56, labelSize: 22,
        grid: { stroke: "rgba(0,0,0,0.12)", width: 1 }, ticks: { stroke: "rgba(0,0,0,0.3)", width: 1 },
        splits: (u, i, min, max) => (min === null ? [] : linearTicks(min, max, 6)),
        values: (u, values) => values.map((v) => (v === null ? "" : tickText(v))),
      },
    ],
    series: [{}, ...content.series.map((s, i) => ({
      label: s.label, stroke: styles[i].colour, width: 1.6, dash: styles[i].dash, spanGaps: true,
      points: { show: false },
    }))],
    hooks: {
      draw: [(u) => drawMarkers(u, content.series, styles)],
      setScale: [() => {
        keepFocus(resetButton, plotBox, () => {
          resetButton.disabled = !zoomed();
        });
        showSelected();
      }],
      setCursor: [(u) => {
        if (u.cursor.left === null || u.cursor.left < 0) return;
        const nearest = nearestPoint(u, content.series, u.cursor.left, u.cursor.top);
        if (nearest) select(nearest);
      }],
    },
  }, data, plotBox);
  plot.over.append(mark);

  function zoomed() {
    const { min, max } = plot.scales.x;
    const span = fullX[1] - fullX[0];
    return Math.abs(min - fullX[0]) > span * 1e-9 || Math.abs(max - fullX[1]) > span * 1e-9;
  }
  function reset() {
    plot.setScale("x", { min: fullX[0], max: fullX[1] });
  }
  function zoom(factor) {
    const t = content.logX ? Math.log10 : (v) => v;
    const f = content.logX ? (v) => 10 ** v : (v) => v;
    const { min, max } = plot.scales.x;
    const p = selected ? content.series[selected.s].points[selected.k].x : f((t(min) + t(max)) / 2);
    const half = ((t(max) - t(min)) / 2) * factor;
    const low = Math.max(t(fullX[0]), t(p) - half);
    const high = Math.min(t(fullX[1]), t(p) + half);
    if (high > low) plot.setScale("x", { min: f(low), max: f(high) });
  }
  function showSelected() {
    if (!selected) {
      mark.hidden = true;
      return;
    }
    const point = content.series[selected.s].points[selected.k];
    const x = plot.valToPos(point.x, "x");
    const y = plot.valToPos(point.y, "y");
    const inside = x >= 0 && x <= plot.over.clientWidth && y >= 0 && y <= plot.over.clientHeight;
    mark.hidden = !inside;
    mark.style.left = `${x}px`;
    mark.style.top = `${y}px`;
    mark.style.borderColor = styles[selected.s].colour;
  }
  function select(next) {
    if (selected && selected.s === next.s && selected.k === next.k) return;
    selected = next;
    const s = content.series[next.s];
    const p = s.points[next.k];
    readout.textContent = `${s.label}: ${content.xLabel} = ${p.xText ?? tickText(p.x)}, ` +
      `${content.yLabel} = ${p.yText ?? tickText(p.y)}${p.set !== undefined ? `, set ${p.set}` : ""}`;
    showSelected();
  }
  plotBox.addEventListener("keydown", (event) => {
    const keys = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: 0, ArrowDown: 0, Home: 0, End: 0 };
    if (event.key in keys) {
      const moved = movePoint(content.series, selected, event.key);
      if (moved) select(moved);
    } else if (event.key === "+" || event.key === "=") zoom(0.5);
    else if (event.key === "-" || event.key === "−") zoom(2);
    else if (event.key === "Escape" || event.key === "0") reset();
    else return;
    event.preventDefault();
  });
  resetButton.addEventListener("click", reset);
  resetButton.disabled = true;
  const view = () => ({ x: [plot.scales.x.min, plot.scales.x.max], y: [plot.scales.y.min, plot.scales.y.max] });
  svgButton.addEventListener("click", () => {
    saveBytes(svgButton.dataset.file, new TextEncoder().encode(chartSvg(content, styles, view())), "image/svg+xml");
  });
  pngButton.addEventListener("click", () => {
    chartPng(plot, content, styles).toBlob((blob) => saveBytes(pngButton.dataset.file, blob, "image/png"));
  });
  const observer = new ResizeObserver(() => {
    if (plotBox.clientWidth === 0) return;  // a hidden view
    const w = Math.max(200, plotBox.clientWidth);
    if (Math.abs(w - plot.width) > 1) plot.setSize({ width: w, height: plotHeight(w) });
  });
  observer.observe(plotBox);
  charts.set(container, () => {
    observer.disconnect();
    plot.destroy();
  });
  return plot;
}

/** Markers where they help (see markerStep) on the points in view; drawn after the lines. */
function drawMarkers(u, series, styles) {
  const ctx = u.ctx;
  const ratio = u.ctx.canvas.width / u.width;
  const { left, top, width, height } = u.bbox;
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, top, width, height);
  ctx.clip();
  series.forEach((s, i) => {
    const inView = s.points.filter((p) => p.x >= u.scales.x.min && p.x <= u.scales.x.max);
    const step = markerStep(inView.length, u.bbox.width / ratio);
    const path = new Path2D();
    inView.forEach((p, k) => {
      if ((k + i) % step) return;
      path.addPath(new Path2D(markerPath(styles[i].marker, u.valToPos(p.x, "x", true),
        u.valToPos(p.y, "y", true), 3.5 * ratio)));
    });
    ctx.lineWidth = 1.6 * ratio;
    ctx.strokeStyle = styles[i].colour;
    ctx.fillStyle = styles[i].colour;
    ctx.setLineDash([]);
    if (markerFilled(styles[i].marker)) ctx.fill(path);
    ctx.stroke(path);
  });
  ctx.restore();
}

/** The point nearest to (left, top) in CSS pixels of the plot, among those in view. */
function nearestPoint(u, series, left, top) {
  let best = null;
  let distance = Infinity;
  series.forEach((s, i) => {
    s.points.forEach((p, k) => {
      if (p.x < u.scales.x.min || p.x > u.scales.x.max) return;
      const d = (u.valToPos(p.x, "x") - left) ** 2 + (u.valToPos(p.y, "y") - top) ** 2;
      if (d < distance) {
        distance = d;
        best = { s: i, k };
      }
    });
  });
  return best;
}

/** The point a key moves to: along a series, to its ends, or to the next series at the nearest x. */
function movePoint(series, selected, key) {
  const firstSeries = series.findIndex((s) => s.points.length);
  if (firstSeries < 0) return null;
  if (!selected) return { s: firstSeries, k: key === "End" ? series[firstSeries].points.length - 1 : 0 };
  const { s, k } = selected;
  const count = series[s].points.length;
  if (key === "Home") return { s, k: 0 };
  if (key === "End") return { s, k: count - 1 };
  if (key === "ArrowLeft" || key === "ArrowRight") {
    return { s, k: Math.max(0, Math.min(count - 1, k + (key === "ArrowRight" ? 1 : -1))) };
  }
  const x = series[s].points[k].x;
  for (let t = s + (key === "ArrowDown" ? 1 : -1); t >= 0 && t < series.length; t += key === "ArrowDown" ? 1 : -1) {
    const points = series[t].points;
    if (!points.length) continue;
    let best = 0;
    points.forEach((p, j) => {
      if (Math.abs(p.x - x) < Math.abs(points[best].x - x)) best = j;
    });
    return { s: t, k: best };
  }
  return selected;
}

/** The chart as a picture: the title, the plot as drawn and the legend beside it, on white. */
function chartPng(u, content, styles) {
  const ratio = u.ctx.canvas.width / u.width;
  const legendWidth = 30 + 8 * Math.max(...content.series.map((s) => s.label.length));
  const canvas = document.createElement("canvas");
  canvas.width = Math.round((u.width + legendWidth) * ratio);
  canvas.height = Math.round((u.height + 30) * ratio);
  const ctx = canvas.getContext("2d");
  ctx.scale(ratio, ratio);
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, u.width + legendWidth, u.height + 30);
  ctx.fillStyle = "#222";
  ctx.font = "15px system-ui, sans-serif";
  ctx.textAlign = "center";
  ctx.fillText(content.title, u.width / 2, 20);
  ctx.drawImage(u.ctx.canvas, 0, 30, u.width, u.height);
  ctx.textAlign = "left";
  ctx.font = FONT;
  content.series.forEach((s, i) => {
    const y = 50 + i * 18;
    const x = u.width + 6;
    ctx.strokeStyle = ctx.fillStyle = styles[i].colour;
    ctx.lineWidth = 1.6;
    ctx.setLineDash(styles[i].dash);
    ctx.beginPath();
    ctx.moveTo(x, y);
    ctx.lineTo(x + 24, y);
    ctx.stroke();
    ctx.setLineDash([]);
    const marker = new Path2D(markerPath(styles[i].marker, x + 12, y, 3.5));
    if (markerFilled(styles[i].marker)) ctx.fill(marker);
    ctx.stroke(marker);
    ctx.fillStyle = "#222";
    ctx.fillText(s.label, x + 30, y + 4);
  });
  return canvas;
}

/** The chart's numbers as a table, folded away under the chart. */
function dataTable(content) {
  const details = element("details", { class: "chart-data" });
  details.append(element("summary", {}, "The chart's numbers"));
  const table = element("table");
  table.append(element("caption", {}, content.title));
  const head = element("tr");
  for (const text of ["Series", content.xLabel, content.yLabel]) head.append(element("th", { scope: "col" }, text));
  const thead = element("thead");
  thead.append(head);
  table.append(thead);
  const body = element("tbody");
  for (const s of content.series) {
    for (const p of s.points) {
      const row = element("tr");
      for (const text of [s.label, p.xText ?? tickText(p.x), p.yText ?? tickText(p.y)]) {
        row.append(element("td", {}, text));
      }
      body.append(row);
    }
  }
  table.append(body);
  details.append(table);
  return details;
}
