// Downloads made in the page from bytes it holds: nothing is sent anywhere.

/** A link that saves `bytes` as `name`. */
export function downloadLink(name, bytes, label = name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = name;
  link.textContent = label;
  link.dataset.file = name;
  return link;
}

/** Replaces the links in `container` with one per file of `files` ({name: bytes}). */
export function showDownloads(container, files) {
  for (const old of container.querySelectorAll("a")) URL.revokeObjectURL(old.href);
  container.replaceChildren(...Object.entries(files).map(([name, bytes]) => downloadLink(name, bytes)));
}
