// The table of a run's sets, a row per set, shown a page at a time: every row of the page shown
// is in the document, and so read by a screen reader, however long the run.

/** Rows per page: laying out a row takes about 0.1 ms, so a page shows in about 50 ms. */
export const PAGE_ROWS = 500;

const escapeHtml = (text) => String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;");

/**
 * Shows `lines` ([{cells, failed}]) under `header` in `table`, with `caption`, a page at a time;
 * the pager (Previous, Next, the rows shown) goes after the table's scrolling box. The table is
 * made as one text, which the browser reads far quicker than it builds rows one at a time.
 */
export function showSetsTable(table, caption, header, lines) {
  const box = table.closest(".table-box") ?? table;
  let pager = box.nextElementSibling;
  if (!pager?.classList.contains("pager")) {
    pager = document.createElement("nav");
    pager.className = "pager";
    pager.setAttribute("aria-label", `Pages of the table: ${caption}`);
    pager.innerHTML = '<button type="button" data-page="-1">Previous rows</button>' +
      '<span aria-live="polite"></span><button type="button" data-page="1">Next rows</button>';
    box.after(pager);
  }
  const pages = Math.max(1, Math.ceil(lines.length / PAGE_ROWS));
  const head = `<thead><tr>${header.map((h) => `<th scope="col">${escapeHtml(h)}</th>`).join("")}</tr></thead>`;
  const cells = (list) => list.map((c) => `<td>${escapeHtml(c)}</td>`).join("");
  const showPage = (page) => {
    const first = page * PAGE_ROWS;
    const shown = lines.slice(first, first + PAGE_ROWS);
    const range = `rows ${first + 1} to ${first + shown.length} of ${lines.length}`;
    table.innerHTML = `<caption>${escapeHtml(caption)}${pages > 1 ? `, ${range}` : ""}</caption>${head}` +
      `<tbody>${shown.map(({ cells: row, failed }) =>
        `<tr${failed ? ' class="failed"' : ""}>${cells(row)}</tr>`).join("")}</tbody>`;
    box.scrollTop = 0;
    pager.hidden = pages === 1;
    pager.querySelector("span").textContent = `Rows ${first + 1} to ${first + shown.length} of ${lines.length}`;
    for (const button of pager.querySelectorAll("button")) {
      const to = page + Number(button.dataset.page);
      button.disabled = to < 0 || to >= pages;
      button.onclick = () => showPage(to);
    }
  };
  showPage(0);
}
