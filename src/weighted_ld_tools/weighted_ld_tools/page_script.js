// The script of weighted_ld_plot's page: the LD arcs over the SNP axis, the
// genes, and the LD heatmap below, drawn on one canvas from the data that
// weighted_ld_plot wrote into the page; zoom and pan along the genome, a
// tooltip for the SNP, gene or heatmap cell under the pointer, a SNP's
// partners on a click, and a slider that hides the pairs below a value.
// Part of weighted_ld; its licence, the text of LICENCE below, comes with it.
"use strict";

const LICENCE = `MIT License

Copyright (c) 2026 the weighted_ld authors

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
`;

(function () {
  const IN_GENE_COLOUR = "#d1495b", INTERGENIC_COLOUR = "#5b6770", SELECTED_COLOUR = "#111111";
  const PARTNER_COLOUR = "#ff8c00";
  const PAD = 14, ARCS_HEIGHT = 230, ROW_HEIGHT = 17, MOST_ROWS = 8, TICKS_HEIGHT = 30, MAP_HEIGHT = 44;
  const HEAT_MOST = 400, HEAT_LEAST = 150, STRETCH = 6, LEVELS = 64, SNP_REACH = 6, THIN_ARCS = 20000;
  // The pictures' colour scales at nine stops: viridis, paled towards white
  // for weak values, for the arcs; magma reversed, light for weak LD and
  // dark for strong, for the heatmap.
  const VIRIDIS = [[68, 1, 84], [72, 40, 120], [62, 73, 137], [49, 104, 142], [38, 130, 142], [31, 158, 137],
    [53, 183, 121], [110, 206, 88], [253, 231, 37]];
  const MAGMA_REVERSED = [[252, 253, 191], [254, 194, 135], [251, 135, 97], [229, 80, 100], [181, 54, 122],
    [129, 37, 129], [79, 18, 123], [28, 16, 68], [0, 0, 4]];

  const data = JSON.parse(document.getElementById("ld-data").textContent);
  document.getElementById("licence").textContent = LICENCE;

  function unpack(text, signed) {
    const bytes = atob(text), count = bytes.length / 4;
    const out = signed ? new Int32Array(count) : new Uint32Array(count);
    for (let i = 0, k = 0; i < count; i++, k += 4) {
      const word = bytes.charCodeAt(k) | bytes.charCodeAt(k + 1) << 8 | bytes.charCodeAt(k + 2) << 16 |
        bytes.charCodeAt(k + 3) << 24;
      out[i] = word;
    }
    return out;
  }

  const snps = {
    names: data.snps.names, genes: data.snps.genes, weights: data.snps.weights,
    positions: unpack(data.snps.positions, true), degrees: unpack(data.snps.degrees, false),
  };
  const snpCount = snps.names.length;
  const pairs = {
    left: unpack(data.pairs.left, false), right: unpack(data.pairs.right, false), ld: unpack(data.pairs.ld, true),
    forward: unpack(data.pairs.forward, true), backward: unpack(data.pairs.backward, true),
  };
  const pairCount = pairs.ld.length;
  const genes = data.genes.map(([label, start, end]) => ({label, start, end}));
  const [scaleLow, scaleHigh] = data.scale;
  // The heatmap's cut (the most SNPs apart of the pairs it draws; null for
  // the whole triangle) and the map lines' steps, as weighted_ld_plot
  // decided them: [least SNPs in view, every how many SNPs, the note].
  const cutDepth = data.heatmap.depth === null ? Infinity : data.heatmap.depth;
  const mapStep = count => data.heatmap.mapSteps.filter(([least]) => least <= count).pop() || [1, 1, ""];
  // Each SNP's pairs in the page, and the pair of two SNPs (for the heatmap's cells).
  const partnersOf = Array.from({length: snpCount}, () => []);
  const pairOfCell = new Map();
  for (let k = 0; k < pairCount; k++) {
    const a = pairs.left[k], b = pairs.right[k];
    partnersOf[a].push(k);
    if (b !== a) partnersOf[b].push(k);
    pairOfCell.set(Math.min(a, b) * snpCount + Math.max(a, b), k);
  }

  function interpolated(stops, t) {
    const x = Math.min(1, Math.max(0, t)) * (stops.length - 1), i = Math.min(stops.length - 2, Math.floor(x));
    const f = x - i;
    return stops[i].map((c, j) => Math.round(c + (stops[i + 1][j] - c) * f));
  }
  const scaled = micro => (micro / 1e6 - scaleLow) / (scaleHigh - scaleLow);
  const arcColours = Array.from({length: LEVELS}, (_, level) => {
    const t = level / (LEVELS - 1), strength = 0.3 + 0.7 * t;
    const rgb = interpolated(VIRIDIS, t).map(c => Math.round(c * strength + 255 * (1 - strength)));
    return "rgb(" + rgb.join(",") + ")";
  });
  const heatColours = new Uint32Array(256);
  for (let i = 0; i < 256; i++) {
    const [r, g, b] = interpolated(MAGMA_REVERSED, i / 255);
    heatColours[i] = (255 << 24 | b << 16 | g << 8 | r) >>> 0;  // little-endian RGBA
  }
  const levelOf = micro => Math.round(Math.min(1, Math.max(0, scaled(micro))) * (LEVELS - 1));

  function drawScale(id, colour) {
    const bar = document.getElementById(id), context = bar.getContext("2d");
    for (let x = 0; x < bar.width; x++) {
      context.fillStyle = colour(x / (bar.width - 1));
      context.fillRect(x, 0, 1, bar.height);
    }
    bar.nextElementSibling.textContent = scaleLow + " to " + scaleHigh;
  }
  drawScale("arc-scale", t => arcColours[Math.round(t * (LEVELS - 1))]);
  drawScale("heat-scale", t => "rgb(" + interpolated(MAGMA_REVERSED, t).join(",") + ")");

  // The view: the genome from view.low to view.high (bp), and the state.
  const first = snps.positions[0], last = snps.positions[snpCount - 1];
  const margin = Math.max((last - first) * 0.02, 500);
  const whole = {low: first - margin, high: last + margin};
  const view = {low: whole.low, high: whole.high};
  let minimum = data.minValue === null ? scaleLow : data.minValue;
  let selected = -1;
  let longest = 1;
  for (let k = 0; k < pairCount; k++) {
    longest = Math.max(longest, Math.abs(snps.positions[pairs.right[k]] - snps.positions[pairs.left[k]]));
  }
  const drawn = {arcs: 0, cells: 0, shown: 0};
  let mapLines = 0;

  const canvas = document.getElementById("canvas"), context = canvas.getContext("2d");
  const tooltip = document.getElementById("tooltip"), figure = document.getElementById("figure");
  let layout = null;

  const number = n => n.toLocaleString("en-US");
  const sixDecimals = micro => (micro < 0 ? "-" : "") + Math.floor(Math.abs(micro) / 1e6) + "." +
    String(Math.abs(micro) % 1e6).padStart(6, "0");
  const place = position => (data.chromosome ? data.chromosome + ":" : "") + number(position);
  const shownPair = k => pairs.ld[k] >= Math.round(minimum * 1e6) - 0.5;

  function firstAtOrAfter(position) {
    let low = 0, high = snpCount;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (snps.positions[middle] < position) low = middle + 1; else high = middle;
    }
    return low;
  }

  function geneRows(width, x) {
    // Genes in the view, packed into rows so that no two, with their
    // names, overlap; a gene whose name finds no room is drawn unnamed.
    context.font = "11px sans-serif";
    const shown = genes.filter(g => g.end >= view.low && g.start <= view.high)
      .sort((g, h) => g.start - h.start || g.end - h.end);
    const nameEnd = [], barEnd = [], placed = [];
    for (const g of shown) {
      const start = Math.max(x(g.start), PAD - 2), end = Math.min(Math.max(x(g.end), start + 1), PAD + width + 2);
      const half = context.measureText(g.label).width / 2, middle = (start + end) / 2;
      const left = Math.min(start, middle - half), right = Math.max(end, middle + half);
      let row = nameEnd.findIndex(e => e + 6 < left);
      if (row < 0 && nameEnd.length < MOST_ROWS) {
        row = nameEnd.length;
        nameEnd.push(-Infinity);
        barEnd.push(-Infinity);
      }
      if (row >= 0) {
        nameEnd[row] = Math.max(nameEnd[row], right);
        barEnd[row] = Math.max(barEnd[row], end);
        placed.push({gene: g, row, start, end, named: true});
        continue;
      }
      row = barEnd.findIndex(e => e + 2 < start);
      if (row < 0) row = barEnd.indexOf(Math.min(...barEnd));
      barEnd[row] = Math.max(barEnd[row], end);
      placed.push({gene: g, row, start, end, named: false});
    }
    return {placed, rows: Math.max(1, nameEnd.length)};
  }

  function ticks(low, high, most) {
    const rough = (high - low) / most, power = Math.pow(10, Math.floor(Math.log10(rough)));
    const step = [1, 2, 5, 10].map(m => m * power).find(s => s >= rough);
    const out = [];
    for (let t = Math.ceil(low / step) * step; t <= high; t += step) out.push(t);
    return {values: out, step};
  }

  function draw() {
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = Math.max(600, figure.clientWidth);
    const width = cssWidth - 2 * PAD;
    const x = position => PAD + (position - view.low) / (view.high - view.low) * width;
    const axis = PAD + ARCS_HEIGHT;
    const rows = geneRows(width, x);
    const genesTop = axis + 12;
    const ticksTop = genesTop + rows.rows * ROW_HEIGHT + 4;
    const mapTop = ticksTop + TICKS_HEIGHT;
    const heatTop = mapTop + MAP_HEIGHT;
    const firstShown = firstAtOrAfter(view.low), lastShown = firstAtOrAfter(view.high + 1) - 1;
    // The heatmap's cells are squares on a corner, drawn down to the
    // deepest cell of the SNPs in view, or to the cut: flattened where that
    // is deeper than HEAT_MOST, stretched where it is shallower than
    // HEAT_LEAST (a whole triangle up to STRETCH times, as when pairs join
    // only near SNPs; a cut one as far as it takes, as in the picture).
    const cell = width / Math.max(1, lastShown - firstShown + 1);
    let deepest = 0;
    for (let k = 0; k < pairCount; k++) {
      const a = Math.min(pairs.left[k], pairs.right[k]), b = Math.max(pairs.left[k], pairs.right[k]);
      if (a >= firstShown && b <= lastShown && b - a > deepest) deepest = b - a;
    }
    const cut = deepest > cutDepth;
    if (cut) deepest = cutDepth;
    const depth = (deepest + 1) * cell / 2;
    const squash = depth > HEAT_MOST ? HEAT_MOST / depth :
      Math.max(1, Math.min(cut ? Infinity : STRETCH, HEAT_LEAST / depth));
    const noPair = deepest === 0, heatHeight = noPair ? 20 : Math.max(12, depth * squash);
    const cssHeight = Math.ceil(heatTop + heatHeight + PAD);
    if (canvas.width !== Math.round(cssWidth * ratio) || canvas.height !== Math.round(cssHeight * ratio)) {
      canvas.width = Math.round(cssWidth * ratio);
      canvas.height = Math.round(cssHeight * ratio);
      canvas.style.height = cssHeight + "px";
    }
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, cssWidth, cssHeight);
    layout = {x, width, axis, genesTop, ticksTop, mapTop, heatTop, heatHeight, noPair, cell, squash, rows, firstShown,
              lastShown, cut};

    drawArcs(x, axis);
    drawSnps(x, axis, firstShown, lastShown);
    drawGenes(rows, genesTop);
    drawTicks(x, ticksTop, width);
    drawHeatmap(x, ratio);
    document.getElementById("shown").textContent = number(drawn.shown) + " of " + number(pairCount) + " pairs shown";
    // What the heatmap leaves out: the cut, where this view reaches it, and
    // the map lines of the SNPs between every step-th.
    const mapNote = mapStep(lastShown - firstShown + 1)[2];
    document.getElementById("heatmap-left-out").textContent =
      [cut ? data.heatmap.note : "", mapNote].filter(Boolean).join("; ");
    document.getElementById("view").textContent = place(Math.round(view.low)) + "-" +
      number(Math.round(view.high)) + " (" + number(Math.round(view.high - view.low)) + " bp)";
  }

  function drawArcs(x, axis) {
    context.save();
    context.beginPath();
    context.rect(0, 0, canvas.width, axis);
    context.clip();
    const paths = Array.from({length: LEVELS}, () => new Path2D());
    const partnerPath = new Path2D();
    const height = ARCS_HEIGHT - 6;
    drawn.arcs = drawn.shown = 0;
    for (let k = 0; k < pairCount; k++) {
      if (!shownPair(k)) continue;
      drawn.shown++;
      const a = pairs.left[k], b = pairs.right[k];
      const x1 = x(snps.positions[a]), x2 = x(snps.positions[b]);
      if ((x1 < 0 && x2 < 0) || (x1 > layout.width + 2 * PAD && x2 > layout.width + 2 * PAD)) continue;
      const top = axis - 2 * height * Math.abs(snps.positions[b] - snps.positions[a]) / longest;
      const path = selected >= 0 && (a === selected || b === selected) ? partnerPath : paths[levelOf(pairs.ld[k])];
      path.moveTo(x1, axis);
      path.quadraticCurveTo((x1 + x2) / 2, top, x2, axis);
      drawn.arcs++;
    }
    context.globalAlpha = selected >= 0 ? 0.18 : 1;
    // Lines of one pixel draw about ten times faster than wider ones where
    // the browser draws without a GPU: many arcs are drawn so, and only
    // fewer ones are wider the stronger they are, as in the picture.
    const thin = drawn.arcs > THIN_ARCS;
    for (let level = 0; level < LEVELS; level++) {
      context.strokeStyle = arcColours[level];
      context.lineWidth = thin ? 1 : 0.35 + 2.2 * level / (LEVELS - 1);
      context.stroke(paths[level]);
    }
    context.globalAlpha = 1;
    if (selected >= 0) {
      context.strokeStyle = PARTNER_COLOUR;
      context.lineWidth = 1.6;
      context.stroke(partnerPath);
    }
    context.restore();
  }

  function drawSnps(x, axis, firstShown, lastShown) {
    context.strokeStyle = "#999";
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(PAD, axis + 0.5);
    context.lineTo(PAD + layout.width, axis + 0.5);
    context.stroke();
    const partners = new Set();
    if (selected >= 0) {
      for (const k of partnersOf[selected]) {
        if (shownPair(k)) partners.add(pairs.left[k] === selected ? pairs.right[k] : pairs.left[k]);
      }
    }
    for (let s = firstShown; s <= lastShown; s++) {
      context.fillStyle = snps.genes[s] ? IN_GENE_COLOUR : INTERGENIC_COLOUR;
      context.fillRect(x(snps.positions[s]) - 1, axis - 4, 2, 8);
    }
    for (const s of partners) {
      context.fillStyle = PARTNER_COLOUR;
      context.fillRect(x(snps.positions[s]) - 2, axis - 6, 4, 12);
    }
    if (selected >= 0) {
      context.fillStyle = SELECTED_COLOUR;
      context.fillRect(x(snps.positions[selected]) - 2.5, axis - 8, 5, 16);
    }
  }

  function drawGenes(rows, top) {
    context.font = "11px sans-serif";
    context.textAlign = "center";
    context.textBaseline = "top";
    for (const {gene, row, start, end, named} of rows.placed) {
      const y = top + row * ROW_HEIGHT;
      context.fillStyle = IN_GENE_COLOUR;
      context.fillRect(start, y, Math.max(1, end - start), 4);
      if (named) {
        context.fillStyle = "#222";
        context.fillText(gene.label, (start + end) / 2, y + 5);
      }
    }
    if (!rows.placed.length) {
      context.fillStyle = "#777";
      context.fillText("no gene in this range", PAD + layout.width / 2, top);
    }
  }

  function drawTicks(x, top, width) {
    const {values, step} = ticks(view.low, view.high, Math.max(2, Math.floor(width / 110)));
    const decimals = Math.max(0, Math.min(6, -Math.floor(Math.log10(step / 1e6))));
    context.strokeStyle = "#555";
    context.fillStyle = "#333";
    context.font = "11px sans-serif";
    context.textAlign = "center";
    context.textBaseline = "top";
    context.beginPath();
    context.moveTo(PAD, top + 0.5);
    context.lineTo(PAD + width, top + 0.5);
    for (const t of values) {
      context.moveTo(Math.round(x(t)) + 0.5, top);
      context.lineTo(Math.round(x(t)) + 0.5, top + 4);
      context.fillText((t / 1e6).toFixed(decimals), x(t), top + 6);
    }
    context.stroke();
    context.textAlign = "right";
    context.fillText("position" + (data.chromosome ? " on " + data.chromosome : "") + " (Mb)", PAD + width,
      top + 18);
  }

  function drawHeatmap(x, ratio) {
    // The SNPs in the view, evenly spaced over the width: a map line joins
    // the place on the genome of every step-th SNP, and of the last, to its
    // column, and each pair is a diamond below them at the crossing of its
    // two SNPs' diagonals, down to the cut.
    const {width, mapTop, heatTop, heatHeight, noPair, cell, squash, firstShown, lastShown} = layout;
    const count = lastShown - firstShown + 1;
    drawn.cells = mapLines = 0;
    if (count <= 0) return;
    const column = s => PAD + (s - firstShown + 0.5) * cell;
    const step = mapStep(count)[1];
    context.strokeStyle = "rgba(90,90,90,0.5)";
    context.lineWidth = 0.6;
    const mapLine = s => {
      context.moveTo(x(snps.positions[s]), mapTop);
      context.lineTo(column(s), heatTop - 2);
      mapLines++;
    };
    context.beginPath();
    for (let s = firstShown; s <= lastShown; s += step) mapLine(s);
    if ((count - 1) % step) mapLine(lastShown);
    context.stroke();
    const pixelWidth = Math.ceil(width * ratio), pixelHeight = Math.ceil(heatHeight * ratio);
    const best = new Float32Array(pixelWidth * pixelHeight).fill(-Infinity);
    const half = cell / 2 * ratio, halfHeight = half * squash;
    for (let k = 0; k < pairCount; k++) {
      if (!shownPair(k)) continue;
      const a = Math.min(pairs.left[k], pairs.right[k]), b = Math.max(pairs.left[k], pairs.right[k]);
      if (a === b || a < firstShown || b > lastShown || b - a > cutDepth) continue;
      drawn.cells++;
      const value = scaled(pairs.ld[k]);
      const cx = ((a + b) / 2 - firstShown + 0.5) * cell * ratio, cy = (b - a) * halfHeight;
      if (half < 0.75 && halfHeight < 0.75) {
        const i = Math.min(pixelHeight - 1, Math.floor(cy)) * pixelWidth + Math.floor(cx);
        if (best[i] < value) best[i] = value;
        continue;
      }
      for (let y = Math.max(0, Math.ceil(cy - halfHeight)); y <= Math.min(pixelHeight - 1, cy + halfHeight); y++) {
        const reach = half * (1 - Math.abs(y - cy) / halfHeight);
        let from = Math.max(0, Math.ceil(cx - reach)), to = Math.min(pixelWidth - 1, Math.floor(cx + reach));
        if (from > to) from = to = Math.min(pixelWidth - 1, Math.round(cx));
        for (let i = y * pixelWidth + from, end = y * pixelWidth + to; i <= end; i++) {
          if (best[i] < value) best[i] = value;
        }
      }
    }
    const image = context.createImageData(pixelWidth, pixelHeight);
    const pixels = new Uint32Array(image.data.buffer);
    for (let i = 0; i < best.length; i++) {
      if (best[i] !== -Infinity) pixels[i] = heatColours[Math.round(Math.min(1, Math.max(0, best[i])) * 255)];
    }
    context.putImageData(image, Math.round(PAD * ratio), Math.round(heatTop * ratio));
    if (noPair) {
      context.fillStyle = "#777";
      context.font = "11px sans-serif";
      context.textAlign = "center";
      context.textBaseline = "top";
      context.fillText("no pair of two SNPs in view", PAD + width / 2, heatTop + 4);
    }
    if (selected >= firstShown && selected <= lastShown) {
      // The selected SNP's row and column of cells.
      const centre = (a, b) => [PAD + ((a + b) / 2 - firstShown + 0.5) * cell, heatTop + (b - a) * cell / 2 * squash];
      context.save();
      context.beginPath();
      context.rect(PAD, heatTop, width, heatHeight);
      context.clip();
      context.strokeStyle = "rgba(0,0,0,0.7)";
      context.lineWidth = 1;
      context.beginPath();
      context.moveTo(...centre(firstShown, selected));
      context.lineTo(...centre(selected, selected));
      context.lineTo(...centre(selected, lastShown));
      context.stroke();
      context.restore();
    }
  }

  // What lies under the pointer: a SNP on the axis, a gene bar, or a
  // heatmap cell.
  function found(px, py) {
    if (!layout) return null;
    const {x, axis, width, genesTop, rows, heatTop, heatHeight, cell, squash, firstShown, lastShown} = layout;
    if (Math.abs(py - axis) <= 10) {
      const position = view.low + (px - SNP_REACH - PAD) / width * (view.high - view.low);
      let best = -1, distance = SNP_REACH + 1;
      for (let s = firstAtOrAfter(position); s < snpCount; s++) {
        const d = Math.abs(x(snps.positions[s]) - px);
        if (x(snps.positions[s]) > px + SNP_REACH) break;
        if (d < distance || (d === distance && s === selected)) [best, distance] = [s, d];
      }
      if (best >= 0) return {snp: best};
    }
    if (py >= genesTop && py < genesTop + rows.rows * ROW_HEIGHT) {
      const row = Math.floor((py - genesTop) / ROW_HEIGHT);
      const hit = rows.placed.find(p => p.row === row && px >= p.start - 2 && px <= p.end + 2);
      if (hit) return {gene: hit.gene};
    }
    if (py >= heatTop && py < heatTop + heatHeight && lastShown > firstShown) {
      const u = (px - PAD) / cell, v = (py - heatTop) / (cell / 2 * squash) / 2;
      const a = Math.floor(u - v) + firstShown, b = Math.floor(u + v) + firstShown;
      if (a >= firstShown && b <= lastShown && a < b && b - a <= cutDepth) {
        const k = pairOfCell.get(a * snpCount + b);
        if (k !== undefined && shownPair(k)) return {pair: k};
      }
    }
    return null;
  }

  function snpText(s) {
    const inPage = partnersOf[s].length;
    return "<b>" + escaped(snps.names[s]) + "</b><br>position " + place(snps.positions[s]) + "<br>genes: " +
      (snps.genes[s] ? escaped(snps.genes[s]) : "none") + "<br>degree " + number(snps.degrees[s]) +
      (inPage < snps.degrees[s] ? " (" + number(inPage) + " in this page)" : "") + "<br>weight " +
      snps.weights[s] + (snps.genes[s] ? " (in a gene)" : " (outside genes)");
  }

  function pairText(k) {
    const a = pairs.left[k], b = pairs.right[k], an = escaped(snps.names[a]), bn = escaped(snps.names[b]);
    return "<b>" + an + " &ndash; " + bn + "</b><br>LD value " + sixDecimals(pairs.ld[k]) + "<br>" + an + " &rarr; " +
      bn + ": " + sixDecimals(pairs.forward[k]) + "<br>" + bn + " &rarr; " + an + ": " + sixDecimals(pairs.backward[k]) +
      "<br>" + number(Math.abs(snps.positions[b] - snps.positions[a])) + " bp apart";
  }

  function geneText(g) {
    return "<b>" + escaped(g.label) + "</b><br>" + place(g.start) + "-" + number(g.end);
  }

  function escaped(text) {
    return text.replace(/[&<>"]/g, c => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"})[c]);
  }

  function showTooltip(event) {
    const {px, py} = pointer(event);
    const hit = found(px, py);
    if (!hit) {
      tooltip.style.display = "none";
      return;
    }
    tooltip.innerHTML = hit.snp !== undefined ? snpText(hit.snp) : hit.gene ? geneText(hit.gene) : pairText(hit.pair);
    tooltip.style.display = "block";
    const left = Math.min(px + 14, figure.clientWidth - tooltip.offsetWidth - 4);
    tooltip.style.left = Math.max(0, left) + "px";
    tooltip.style.top = (py + 16) + "px";
  }

  function showPartners() {
    const panel = document.getElementById("partners");
    if (selected < 0) {
      panel.innerHTML = "";
      return;
    }
    const s = selected, rows = [];
    let hidden = 0;
    for (const k of partnersOf[s]) {
      if (!shownPair(k)) {
        hidden++;
        continue;
      }
      const forwards = pairs.left[k] === s;
      const partner = forwards ? pairs.right[k] : pairs.left[k];
      rows.push({partner, k, out: forwards ? pairs.forward[k] : pairs.backward[k],
                 back: forwards ? pairs.backward[k] : pairs.forward[k]});
    }
    rows.sort((p, q) => pairs.ld[q.k] - pairs.ld[p.k] || snps.positions[p.partner] - snps.positions[q.partner]);
    const name = escaped(snps.names[s]);
    let text = "<p><b>" + name + "</b> at " + place(snps.positions[s]) + ": " + number(rows.length) + " partners shown" +
      (hidden ? ", " + number(hidden) + " below the slider's value" : "") +
      (partnersOf[s].length < snps.degrees[s] ? ", " + number(snps.degrees[s] - partnersOf[s].length) +
        " not in this page" : "") + ".</p>";
    text += '<div class="list"><table><thead><tr><th>partner</th><th>position</th><th>LD value</th><th>' + name +
      " &rarr; partner</th><th>partner &rarr; " + name + "</th></tr></thead><tbody>";
    for (const row of rows) {
      text += "<tr><td>" + escaped(snps.names[row.partner]) + "</td><td>" + number(snps.positions[row.partner]) +
        "</td><td>" + sixDecimals(pairs.ld[row.k]) + "</td><td>" + sixDecimals(row.out) + "</td><td>" +
        sixDecimals(row.back) + "</td></tr>";
    }
    panel.innerHTML = text + "</tbody></table></div>";
  }

  function pointer(event) {
    const box = canvas.getBoundingClientRect();
    return {px: event.clientX - box.left, py: event.clientY - box.top};
  }

  let pending = false;
  function redraw() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      draw();
    });
  }

  function setView(low, high) {
    const span = Math.min(whole.high - whole.low, Math.max(50, high - low));
    low = Math.min(Math.max(low, whole.low), whole.high - span);
    view.low = low;
    view.high = low + span;
    redraw();
  }

  function zoom(factor, around) {
    const span = view.high - view.low, centre = around === undefined ? view.low + span / 2 : around;
    const share = (centre - view.low) / span, wider = span * factor;
    setView(centre - share * wider, centre - share * wider + wider);
  }

  canvas.addEventListener("wheel", event => {
    event.preventDefault();
    const {px} = pointer(event);
    zoom(Math.exp(event.deltaY * 0.002), view.low + (px - PAD) / layout.width * (view.high - view.low));
  }, {passive: false});

  let drag = null;
  canvas.addEventListener("pointerdown", event => {
    drag = {px: pointer(event).px, low: view.low, moved: false};
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener("pointermove", event => {
    if (drag) {
      const {px} = pointer(event);
      if (Math.abs(px - drag.px) > 3) {
        drag.moved = true;
        canvas.classList.add("dragging");
      }
      if (drag.moved) {
        const shift = (px - drag.px) / layout.width * (view.high - view.low);
        setView(drag.low - shift, drag.low - shift + (view.high - view.low));
        tooltip.style.display = "none";
        return;
      }
    }
    showTooltip(event);
  });
  canvas.addEventListener("pointerup", event => {
    const click = drag && !drag.moved;
    drag = null;
    canvas.classList.remove("dragging");
    if (!click) return;
    const {px, py} = pointer(event);
    const hit = found(px, py);
    selected = hit && hit.snp !== undefined ? hit.snp : -1;
    showPartners();
    redraw();
  });
  canvas.addEventListener("pointerleave", () => {
    tooltip.style.display = "none";
  });

  const slider = document.getElementById("min-value"), sliderText = document.getElementById("min-value-text");
  slider.min = scaleLow;
  slider.max = scaleHigh;
  slider.step = 0.01;
  slider.value = minimum;
  sliderText.textContent = Number(slider.value).toFixed(2);
  slider.addEventListener("input", () => {
    minimum = Number(slider.value);
    sliderText.textContent = minimum.toFixed(2);
    showPartners();
    redraw();
  });
  document.getElementById("zoom-in").addEventListener("click", () => zoom(0.5));
  document.getElementById("zoom-out").addEventListener("click", () => zoom(2));
  document.getElementById("reset").addEventListener("click", () => setView(whole.low, whole.high));
  window.addEventListener("resize", redraw);

  document.getElementById("heading").textContent = "LD network " + data.heading;
  document.getElementById("summary").textContent = data.summary;
  document.getElementById("left-out").textContent = data.leftOut;

  // For scripts that drive the page (its tests): the view, what the last
  // drawing held, and where a SNP lies on the canvas.
  window.ldPage = {
    view: () => [view.low, view.high],
    whole: () => [whole.low, whole.high],
    drawn: () => Object.assign({}, drawn),
    mapLines: () => mapLines,
    heatHeight: () => layout.heatHeight,
    selected: () => (selected >= 0 ? snps.names[selected] : null),
    snpPoint: name => {
      const s = snps.names.indexOf(name);
      return s < 0 || !layout ? null : {x: layout.x(snps.positions[s]), y: layout.axis};
    },
    cellPoint: (first, second) => {
      const a = Math.min(snps.names.indexOf(first), snps.names.indexOf(second));
      const b = Math.max(snps.names.indexOf(first), snps.names.indexOf(second));
      const {heatTop, cell, squash, firstShown} = layout;
      return {x: PAD + ((a + b) / 2 - firstShown + 0.5) * cell, y: heatTop + (b - a) * cell / 2 * squash};
    },
  };
  draw();
}());
