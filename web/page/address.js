// The page's address: a solved case or study is one entry of the browser's history, so that a
// link reproduces it and Back returns to the one before; an address pasted or gone back to is
// solved again.
import { fromFragment } from "./deck.js";

let shown = null;  // the fragment of what the page shows

/**
 * Puts `fragment` in the address: a new entry of the history, or in place of the current one
 * (`replace`: the case of an address that was opened, or only its way of showing changed).
 */
export function recordAddress(fragment, replace = false) {
  if (location.hash !== fragment) history[replace ? "replaceState" : "pushState"](null, "", fragment);
  shown = location.hash;
}

/** Calls handler({view, fields}) now and whenever the address changes to another fragment. */
export function followAddress(handler) {
  const follow = () => {
    if (location.hash === shown) return;
    shown = location.hash;
    handler(fromFragment(location.hash));
  };
  window.addEventListener("hashchange", follow);
  window.addEventListener("popstate", follow);
  follow();
}
