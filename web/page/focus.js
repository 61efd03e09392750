// Focus kept where the user acted: a control about to be disabled hands it on.

/** Runs change(); if `from` had the focus and is disabled now, gives it to `to`. */
export function keepFocus(from, to, change) {
  const had = document.activeElement === from;
  change();
  // A disabled control may keep the focus until the browser next checks it, then drop it.
  if (had && from.disabled) to.focus();
}
