// Downloads made in the page from bytes it holds: nothing is sent anywhere.

/** A link that saves `bytes` as `name`. */
export function downloadLink(name, bytes, label = name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.dataset.href = link.href;
  link.download = name;
  link.textContent = label;
  link.dataset.file = name;
  return link;
}

/** Replaces the links in `container` with one per file of `files` ({name: bytes}). */
export function showDownloads(container, files) {
  for (const old of container.querySelectorAll("a")) URL.revokeObjectURL(old.dataset.href);
  container.replaceChildren(...Object.entries(files).map(([name, bytes]) => downloadLink(name, bytes)));
}

/** Turns the links in `container` on or off (off: no address, marked as disabled). */
export function enableDownloads(container, enabled) {
  for (const link of container.querySelectorAll("a")) {
    if (enabled) {
      link.href = link.dataset.href;
      link.removeAttribute("aria-disabled");
    } else {
      link.removeAttribute("href");
      link.setAttribute("aria-disabled", "true");
    }
  }
}

/** Saves bytes (or a Blob) as `name` at once, as a click on a download link would. */
export function saveBytes(name, bytes, type = "application/octet-stream") {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

/** A name for files made of `parts`: what a file system takes, without blanks. */
export function fileName(...parts) {
  return parts.map((p) => String(p).trim().replace(/[^A-Za-z0-9._+-]+/g, "-")).join("_");
}
