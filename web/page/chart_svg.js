// A chart as an SVG file, drawn as the page shows it at the moment (the zoomed view too): the
// title, a light grid with ticks, the axis labels, the lines with their markers, the legend
// beside the plot.
import { linearTicks, logTicks, markerFilled, markerPath, markerStep, tickText } from "./chart_style.js";

const escape = (text) => String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");
const number = (v) => Number(v.toFixed(2));

/**
 * The SVG text of `content` (see showChart) in `styles`, over view = {x: [low, high], y: [low, high]}.
 */
export function chartSvg(content, styles, view) {
  const longest = Math.max(...content.series.map((s) => s.label.length));
  const legendWidth = 40 + 7 * longest;
  const width = 640 + legendWidth;
  const height = 400;
  const box = { left: 70, top: 36, right: 640 - 16, bottom: height - 50 };
  const tx = content.logX ? Math.log10 : (v) => v;
  const [x0, x1] = view.x.map(tx);
  const [y0, y1] = view.y;
  const px = (x) => box.left + ((tx(x) - x0) / (x1 - x0)) * (box.right - box.left);
  const py = (y) => box.bottom - ((y - y0) / (y1 - y0)) * (box.bottom - box.top);
  const out = [
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${width} ${height}" width="${width}" height="${height}" ` +
      `font-family="sans-serif" font-size="12">`,
    `<rect width="${width}" height="${height}" fill="#fff"/>`,
    `<defs><clipPath id="plot"><rect x="${box.left}" y="${box.top}" width="${box.right - box.left}" ` +
      `height="${box.bottom - box.top}"/></clipPath></defs>`,
    `<text x="${320}" y="22" text-anchor="middle" font-size="15">${escape(content.title)}</text>`,
  ];
  const xTicks = content.logX ? logTicks(...view.x) : linearTicks(...view.x);
  const yTicks = linearTicks(...view.y);
  out.push('<g stroke="#000" stroke-opacity="0.12">');
  for (const t of xTicks) out.push(`<line x1="${number(px(t))}" x2="${number(px(t))}" y1="${box.top}" y2="${box.bottom}"/>`);
  for (const t of yTicks) out.push(`<line x1="${box.left}" x2="${box.right}" y1="${number(py(t))}" y2="${number(py(t))}"/>`);
  out.push("</g>");
  out.push('<g class="x-axis" text-anchor="middle">');
  for (const t of xTicks) out.push(`<text x="${number(px(t))}" y="${box.bottom + 16}">${tickText(t)}</text>`);
  out.push("</g>", '<g class="y-axis" text-anchor="end">');
  for (const t of yTicks) out.push(`<text x="${box.left - 6}" y="${number(py(t)) + 4}">${tickText(t)}</text>`);
  out.push("</g>");
  out.push(`<rect x="${box.left}" y="${box.top}" width="${box.right - box.left}" height="${box.bottom - box.top}" ` +
    'fill="none" stroke="#333"/>');
  out.push(`<text x="${(box.left + box.right) / 2}" y="${height - 12}" text-anchor="middle" font-size="13">` +
    `${escape(content.xLabel)}</text>`);
  out.push(`<text x="18" y="${(box.top + box.bottom) / 2}" text-anchor="middle" font-size="13" ` +
    `transform="rotate(-90 18 ${(box.top + box.bottom) / 2})">${escape(content.yLabel)}</text>`);
  content.series.forEach((s, i) => {
    const style = styles[i];
    const dash = style.dash.length ? ` stroke-dasharray="${style.dash.join(" ")}"` : "";
    const fill = markerFilled(style.marker) ? style.colour : "none";
    out.push(`<g class="series" data-label="${escape(s.label)}" data-marker="${style.marker}" ` +
      `stroke="${style.colour}" stroke-width="1.6" fill="none"${dash}>`);
    out.push(`<defs><path id="m${i}" d="${markerPath(style.marker, 0, 0, 3.5)}" fill="${fill}" ` +
      'stroke-dasharray="none"/></defs>');
    const inView = s.points.filter((p) => p.x >= view.x[0] && p.x <= view.x[1]);
    if (s.points.length > 1) {
      out.push(`<path clip-path="url(#plot)" d="M${s.points.map((p) => `${number(px(p.x))},${number(py(p.y))}`).join("L")}"/>`);
    }
    const step = markerStep(inView.length, box.right - box.left);
    inView.forEach((p, k) => {
      if ((k + i) % step === 0) {
        out.push(`<use href="#m${i}" x="${number(px(p.x))}" y="${number(py(p.y))}" clip-path="url(#plot)"/>`);
      }
    });
    out.push("</g>");
    const y = box.top + 14 + i * 18;
    const x = box.right + 12;
    out.push(`<g stroke="${style.colour}" stroke-width="1.6"${dash}><line x1="${x}" x2="${x + 24}" y1="${y - 4}" ` +
      `y2="${y - 4}"/><path d="${markerPath(style.marker, x + 12, y - 4, 3.5)}" fill="${fill}" stroke-dasharray="none"/></g>`);
    out.push(`<text x="${x + 30}" y="${y}">${escape(s.label)}</text>`);
  });
  out.push("</svg>");
  return `${out.join("\n")}\n`;
}
