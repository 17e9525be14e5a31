// What the flight report's player costs a seek, as the browser benchmarks measure it:
// updates spread over the whole flight in a fixed order that goes back and forth,
// each the module put back to the nearest state kept and replayed, the panel drawn
// and the numbers shown; and the median of such figures.

// `count` seeks of the player of the report's page in `page` (an EnginePage), or of
// one in its frame #report: {ms: each seek's, rows}.
export function reportSeeks(page, count, { inFrame = false } = {}) {
  return page.evaluate(({ count, inFrame }) => {
    const player = (inFrame ? document.getElementById("report").contentWindow : window).reportPlayer;
    let seed = 12345;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    const ms = [];
    for (let i = 0; i < count; ++i) {
      const n = 1 + Math.floor(next() * player.rows);
      const start = performance.now();
      player.seek(n);
      ms.push(performance.now() - start);
    }
    return { ms, rows: player.rows };
  }, { count, inFrame });
}

export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 === 1 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}
