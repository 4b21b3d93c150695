// The replay viewer: draws a recorded run ("holdout.replay/1", inline in the
// page) on a canvas, plays it, scrubs it and shows an entity's details.
// Positions in the data are centimetres of the world's x and z; facing is in
// degrees clockwise from +z, seen from above with +z up the screen.
(function () {
  'use strict';

  const data = JSON.parse(document.getElementById('replay-data').textContent);
  const frames = Math.max(1, data.frames | 0);
  const rate = data.rate > 0 ? data.rate : 10;
  const timesMs = data.times_ms || [];
  const styles = data.styles || {};
  const categories = data.categories || {};
  const shapes = data.shapes || [];
  const shots = data.shots || [];
  const grenades = data.grenades || [];
  const marks = data.marks || [];
  const timeline = data.timeline || [];
  const status = data.status || [];
  const entities = (data.entities || []).map(function (e, index) {
    return Object.assign({ index: index, last: e.first + e.x.length - 1 }, e);
  });

  const SHAPE_FILL = {
    floor: '#e4e2dc', solid: '#6d6e75', trigger: 'rgba(240, 200, 50, 0.30)', cover: 'rgba(46, 140, 70, 0.55)',
    darkness: 'rgba(25, 25, 60, 0.30)', light: 'rgba(255, 235, 130, 0.40)', grass: 'rgba(90, 170, 60, 0.35)',
    search: 'rgba(110, 110, 220, 0.18)', spawn: 'rgba(190, 80, 200, 0.14)',
    'tall cover': 'rgba(200, 60, 40, 0.55)'
  };
  const SHAPE_STROKE = { solid: '#3b3c42', cover: '#1f6b36', 'tall cover': '#7a1f12', floor: '#c9c6bd' };
  const SHOT_FRAMES = 3;      // a shot stays drawn this many samples
  const GRENADE_FRAMES = 12;  // a grenade's flight is drawn over this many samples
  const PICK_PIXELS = 14;     // how close a click must be to an entity

  const canvas = document.getElementById('view');
  const ctx = canvas.getContext('2d');
  const marksCanvas = document.getElementById('marks');
  const marksCtx = marksCanvas.getContext('2d');
  const slider = document.getElementById('timeline');
  const playButton = document.getElementById('play');
  const speedSelect = document.getElementById('speed');
  const frameLabel = document.getElementById('frame-label');
  const clock = document.getElementById('clock');
  const hud = document.getElementById('hud');
  const details = document.getElementById('details');
  const panelTitle = document.getElementById('panel-title');
  const panelHint = document.getElementById('panel-hint');
  const eventList = document.getElementById('events');

  const state = { frame: 0, position: 0, playing: false, speed: 1, selected: -1, lastTick: 0, lastPanelKey: '' };
  const view = { scale: 1, ox: 0, oy: 0, dpr: 1 };

  // Bounds in centimetres: [minX, minZ, maxX, maxZ].
  const bounds = (function () {
    const b = data.bounds && data.bounds.length === 4 ? data.bounds.slice() : [0, 0, 100, 100];
    if (b[2] - b[0] < 100) b[2] = b[0] + 100;
    if (b[3] - b[1] < 100) b[3] = b[1] + 100;
    return b;
  })();

  // The last item of a list sorted by frame (its first element or field) at
  // or before `frame`, as an index; -1 when none.
  function lastAtOrBefore(list, frame, key) {
    let lo = 0, hi = list.length - 1, found = -1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      const f = key ? key(list[mid]) : list[mid][0];
      if (f <= frame) { found = mid; lo = mid + 1; } else { hi = mid - 1; }
    }
    return found;
  }

  function timeOf(frame) {
    return frame < timesMs.length ? timesMs[frame] / 1000 : frame / rate;
  }

  function formatTime(seconds) {
    const m = Math.floor(seconds / 60);
    const s = seconds - m * 60;
    return m + ':' + (s < 10 ? '0' : '') + s.toFixed(1);
  }

  function styleOf(name) {
    return styles[name] || { color: '#555', radius: 40, shape: 'agent' };
  }

  // --- Geometry -----------------------------------------------------------

  function layout() {
    view.dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, canvas.clientWidth), h = Math.max(1, canvas.clientHeight);
    canvas.width = Math.round(w * view.dpr);
    canvas.height = Math.round(h * view.dpr);
    const margin = 16;
    const spanX = bounds[2] - bounds[0], spanZ = bounds[3] - bounds[1];
    view.scale = Math.min((w - 2 * margin) / spanX, (h - 2 * margin) / spanZ);
    view.ox = (w - spanX * view.scale) / 2;
    view.oy = (h - spanZ * view.scale) / 2;
    marksCanvas.width = Math.round(Math.max(1, marksCanvas.clientWidth) * view.dpr);
    marksCanvas.height = Math.round(Math.max(1, marksCanvas.clientHeight) * view.dpr);
  }

  // Canvas CSS pixels of a world point in centimetres.
  function toScreen(x, z) {
    return [view.ox + (x - bounds[0]) * view.scale, view.oy + (bounds[3] - z) * view.scale];
  }

  function entityAt(e, frame) {
    if (frame < e.first || frame > e.last) return null;
    const i = frame - e.first;
    return { x: e.x[i], z: e.z[i], facing: e.facing[i], health: e.health[i] };
  }

  // --- Drawing ------------------------------------------------------------

  function polygon(points) {
    ctx.beginPath();
    for (let i = 0; i + 1 < points.length; i += 2) {
      const p = toScreen(points[i], points[i + 1]);
      if (i === 0) ctx.moveTo(p[0], p[1]); else ctx.lineTo(p[0], p[1]);
    }
    ctx.closePath();
  }

  function drawLevel() {
    for (const s of shapes) {
      polygon(s.points);
      ctx.fillStyle = SHAPE_FILL[s.kind] || 'rgba(120, 120, 120, 0.25)';
      ctx.fill();
      const stroke = SHAPE_STROKE[s.kind];
      if (stroke) { ctx.strokeStyle = stroke; ctx.lineWidth = 1; ctx.stroke(); }
      if (s.label) {
        const c = toScreen(s.points[0], s.points[1]);
        ctx.fillStyle = '#44464d';
        ctx.font = '11px system-ui, sans-serif';
        ctx.fillText(s.label, c[0] + 3, c[1] - 3);
      }
    }
  }

  function drawMarks(frame) {
    const end = lastAtOrBefore(marks, frame);
    for (let i = 0; i <= end; ++i) {
      const m = marks[i];
      const p = toScreen(m[1], m[2]);
      const r = 5;
      ctx.strokeStyle = m[3] === 'death' ? 'rgba(170, 20, 20, 0.85)' : 'rgba(40, 120, 40, 0.7)';
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(p[0] - r, p[1] - r); ctx.lineTo(p[0] + r, p[1] + r);
      ctx.moveTo(p[0] + r, p[1] - r); ctx.lineTo(p[0] - r, p[1] + r);
      ctx.stroke();
    }
  }

  function drawShots(frame) {
    const end = lastAtOrBefore(shots, frame);
    for (let i = end; i >= 0 && shots[i][0] > frame - SHOT_FRAMES; --i) {
      const s = shots[i];
      const a = toScreen(s[1], s[2]), b = toScreen(s[3], s[4]);
      const age = (frame - s[0]) / SHOT_FRAMES;
      ctx.strokeStyle = styleOf(s[6]).color;
      ctx.globalAlpha = 0.9 * (1 - age);
      ctx.lineWidth = s[5] ? 2 : 1;
      ctx.setLineDash(s[5] ? [] : [4, 3]);
      ctx.beginPath(); ctx.moveTo(a[0], a[1]); ctx.lineTo(b[0], b[1]); ctx.stroke();
    }
    ctx.setLineDash([]);
    ctx.globalAlpha = 1;
  }

  function drawGrenades(frame) {
    const end = lastAtOrBefore(grenades, frame);
    for (let i = end; i >= 0 && grenades[i][0] > frame - GRENADE_FRAMES; --i) {
      const g = grenades[i];
      const t = (frame - g[0] + 1) / GRENADE_FRAMES;
      const a = toScreen(g[1], g[2]), b = toScreen(g[3], g[4]);
      const x = a[0] + (b[0] - a[0]) * t, y = a[1] + (b[1] - a[1]) * t;
      ctx.strokeStyle = styleOf(g[5]).color;
      ctx.setLineDash([2, 3]);
      ctx.beginPath(); ctx.moveTo(a[0], a[1]); ctx.lineTo(b[0], b[1]); ctx.stroke();
      ctx.setLineDash([]);
      ctx.fillStyle = '#2b2b2b';
      ctx.beginPath(); ctx.arc(x, y, 4, 0, 2 * Math.PI); ctx.fill();
      if (t >= 0.95) {
        ctx.strokeStyle = 'rgba(230, 120, 20, 0.9)';
        ctx.beginPath(); ctx.arc(b[0], b[1], 12, 0, 2 * Math.PI); ctx.stroke();
      }
    }
  }

  function drawEntity(e, s, frame) {
    const st = styleOf(e.style);
    const p = toScreen(s.x, s.z);
    const r = Math.max(st.shape === 'agent' ? 6 : 3, st.radius * view.scale);
    const a = s.facing * Math.PI / 180;
    ctx.fillStyle = st.color;
    ctx.strokeStyle = '#1d1f24';
    ctx.lineWidth = 1;
    switch (st.shape) {
      case 'diamond':
        ctx.beginPath();
        ctx.moveTo(p[0], p[1] - r); ctx.lineTo(p[0] + r, p[1]); ctx.lineTo(p[0], p[1] + r); ctx.lineTo(p[0] - r, p[1]);
        ctx.closePath(); ctx.fill(); ctx.stroke();
        return;
      case 'dot':
        ctx.beginPath(); ctx.arc(p[0], p[1], r, 0, 2 * Math.PI); ctx.fill();
        return;
      case 'blade': {
        const spin = frame * 0.9;
        ctx.strokeStyle = st.color; ctx.lineWidth = 3;
        ctx.beginPath();
        for (let k = 0; k < 2; ++k) {
          const b = spin + k * Math.PI / 2;
          ctx.moveTo(p[0] - r * Math.cos(b), p[1] - r * Math.sin(b));
          ctx.lineTo(p[0] + r * Math.cos(b), p[1] + r * Math.sin(b));
        }
        ctx.stroke();
        return;
      }
      default: break;
    }
    ctx.beginPath(); ctx.arc(p[0], p[1], r, 0, 2 * Math.PI); ctx.fill(); ctx.stroke();
    ctx.strokeStyle = '#1d1f24'; ctx.lineWidth = 2;
    ctx.beginPath(); ctx.moveTo(p[0], p[1]);
    ctx.lineTo(p[0] + Math.sin(a) * r * 1.9, p[1] - Math.cos(a) * r * 1.9); ctx.stroke();
    if (e.max_health > 0) {
      const w = Math.max(14, r * 2.4), f = Math.max(0, Math.min(1, s.health / e.max_health));
      ctx.fillStyle = 'rgba(0, 0, 0, 0.45)'; ctx.fillRect(p[0] - w / 2, p[1] - r - 7, w, 4);
      ctx.fillStyle = f > 0.5 ? '#3bb34a' : f > 0.25 ? '#e0a020' : '#d83a2a';
      ctx.fillRect(p[0] - w / 2, p[1] - r - 7, w * f, 4);
    }
    if (e.index === state.selected) {
      ctx.strokeStyle = '#1a73e8'; ctx.lineWidth = 2;
      ctx.beginPath(); ctx.arc(p[0], p[1], r + 5, 0, 2 * Math.PI); ctx.stroke();
    }
  }

  function drawHud(frame) {
    const i = lastAtOrBefore(status, frame);
    if (i < 0) { hud.textContent = ''; return; }
    const s = status[i][1];
    hud.textContent = Object.keys(s).map(function (k) { return k + '  ' + text(s[k]); }).join('\n');
  }

  function draw() {
    const frame = state.frame;
    ctx.setTransform(view.dpr, 0, 0, view.dpr, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = '#f7f6f2';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    drawLevel();
    drawMarks(frame);
    drawShots(frame);
    drawGrenades(frame);
    // Pickups and weapons first, agents on top.
    const order = entities.filter(function (e) { return frame >= e.first && frame <= e.last; });
    order.sort(function (a, b) { return (styleOf(a.style).shape === 'agent') - (styleOf(b.style).shape === 'agent'); });
    for (const e of order) drawEntity(e, entityAt(e, frame), frame);
    drawHud(frame);
    slider.value = String(frame);
    frameLabel.textContent = 'sample ' + frame + ' / ' + (frames - 1);
    clock.textContent = formatTime(timeOf(frame)) + ' of ' + formatTime(timeOf(frames - 1));
    renderPanel();
    renderEvents();
  }

  // --- Timeline -----------------------------------------------------------

  function drawTimelineMarks() {
    const w = marksCanvas.width, h = marksCanvas.height;
    marksCtx.clearRect(0, 0, w, h);
    marksCtx.fillStyle = '#ebe9e3';
    marksCtx.fillRect(0, 0, w, h);
    const names = Object.keys(categories);
    for (const t of timeline) {
      const x = Math.round((t[0] / Math.max(1, frames - 1)) * (w - 1));
      const row = Math.max(0, names.indexOf(t[1]));
      const rows = Math.max(1, names.length);
      marksCtx.fillStyle = categories[t[1]] || '#555';
      marksCtx.fillRect(x, Math.round(row * h / rows), Math.max(1, Math.round(view.dpr)), Math.ceil(h / rows));
    }
  }

  function renderLegend() {
    const legend = document.getElementById('legend');
    for (const name of Object.keys(categories)) {
      const span = document.createElement('span');
      span.style.setProperty('--c', categories[name]);
      span.textContent = name;
      legend.appendChild(span);
    }
  }

  // The timeline entries around the current frame: the last few that
  // happened and the next ones.
  function renderEvents() {
    const at = lastAtOrBefore(timeline, state.frame);
    const from = Math.max(0, at - 5), to = Math.min(timeline.length, at + 4);
    const key = from + ':' + to + ':' + at;
    if (eventList.dataset.key === key) return;
    eventList.dataset.key = key;
    eventList.textContent = '';
    for (let i = from; i < to; ++i) {
      const t = timeline[i];
      const li = document.createElement('li');
      li.className = i <= at ? 'past' : 'future';
      const cat = document.createElement('span');
      cat.className = 'cat';
      cat.style.setProperty('--c', categories[t[1]] || '#555');
      cat.textContent = t[1];
      li.appendChild(cat);
      const when = t.length > 3 ? t[3] / 1000 : timeOf(t[0]);
      li.appendChild(document.createTextNode(' ' + formatTime(when) + '  ' + t[2]));
      li.addEventListener('click', function () { seek(t[0]); });
      eventList.appendChild(li);
    }
  }

  // --- Details panel ------------------------------------------------------

  function text(v) {
    if (v === null || v === undefined) return '—';
    if (typeof v === 'boolean') return v ? 'yes' : 'no';
    if (Array.isArray(v)) return v.map(text).join(', ');
    if (typeof v === 'object') return Object.keys(v).map(function (k) { return k + ': ' + text(v[k]); }).join(', ');
    return String(v);
  }

  // A JSON value as HTML: an object becomes a table of its fields, a list of
  // objects a table with a column per field, a list of plain values a list.
  function render(value) {
    if (Array.isArray(value)) {
      if (value.length && value.every(function (v) { return v && typeof v === 'object' && !Array.isArray(v); })) {
        const table = document.createElement('table');
        const columns = [];
        for (const row of value) for (const k of Object.keys(row)) if (columns.indexOf(k) < 0) columns.push(k);
        const head = table.insertRow();
        for (const c of columns) { const th = document.createElement('th'); th.textContent = c; head.appendChild(th); }
        for (const row of value) {
          const tr = table.insertRow();
          for (const c of columns) tr.insertCell().textContent = text(row[c]);
        }
        return table;
      }
      const ul = document.createElement('ul');
      for (const v of value) { const li = document.createElement('li'); li.textContent = text(v); ul.appendChild(li); }
      if (!value.length) { const li = document.createElement('li'); li.textContent = 'none'; ul.appendChild(li); }
      return ul;
    }
    if (value && typeof value === 'object') {
      const table = document.createElement('table');
      for (const k of Object.keys(value)) {
        const tr = table.insertRow();
        const th = document.createElement('th');
        th.textContent = k;
        tr.appendChild(th);
        const td = tr.insertCell();
        const v = value[k];
        if (v && typeof v === 'object') td.appendChild(render(v)); else td.textContent = text(v);
      }
      return table;
    }
    const span = document.createElement('span');
    span.textContent = text(value);
    return span;
  }

  function detailAt(e, frame) {
    const i = lastAtOrBefore(e.details || [], frame);
    return i < 0 ? null : e.details[i][1];
  }

  function renderPanel() {
    const e = entities[state.selected];
    const s = e ? entityAt(e, state.frame) : null;
    const detail = e ? detailAt(e, state.frame) : null;
    const key = e ? e.index + ':' + (s ? s.health : 'gone') + ':' + JSON.stringify(detail) : '';
    if (key === state.lastPanelKey) return;
    state.lastPanelKey = key;
    details.textContent = '';
    if (!e) {
      panelTitle.textContent = 'Details';
      panelHint.hidden = false;
      return;
    }
    panelHint.hidden = true;
    panelTitle.textContent = e.name;
    const basics = { kind: e.style };
    if (s) {
      basics.position = (s.x / 100).toFixed(2) + ', ' + (s.z / 100).toFixed(2);
      basics.facing = s.facing + '°';
      if (e.max_health > 0) basics.health = (s.health / 10) + ' / ' + (e.max_health / 10);
    } else {
      basics.state = frame() < e.first ? 'not yet in the run' : 'gone';
    }
    details.appendChild(render(basics));
    if (detail) details.appendChild(render(detail));
  }

  function frame() { return state.frame; }

  // --- Control ------------------------------------------------------------

  function seek(f) {
    state.frame = Math.max(0, Math.min(frames - 1, Math.round(f)));
    state.position = state.frame;
    draw();
  }

  function play() {
    if (state.frame >= frames - 1) seek(0);
    state.playing = true;
    state.lastTick = 0;
    playButton.textContent = 'Pause';
    window.requestAnimationFrame(tick);
  }

  function pause() {
    state.playing = false;
    playButton.textContent = 'Play';
  }

  function tick(now) {
    if (!state.playing) return;
    if (state.lastTick) {
      state.position += (now - state.lastTick) / 1000 * rate * state.speed;
      if (state.position >= frames - 1) {
        state.position = frames - 1;
        pause();
      }
      const f = Math.floor(state.position);
      if (f !== state.frame) { state.frame = f; draw(); }
    }
    state.lastTick = now;
    if (state.playing) window.requestAnimationFrame(tick);
  }

  function setSpeed(s) {
    state.speed = s > 0 ? s : 1;
    speedSelect.value = String(state.speed);
  }

  // The agent (or other entity) drawn nearest a canvas point, within reach.
  function pick(cx, cy) {
    let best = -1, bestD = Infinity;
    for (const e of entities) {
      const s = entityAt(e, state.frame);
      if (!s) continue;
      const p = toScreen(s.x, s.z);
      const reach = Math.max(PICK_PIXELS, styleOf(e.style).radius * view.scale + 4);
      const d = Math.hypot(p[0] - cx, p[1] - cy);
      // Agents win over pickups at the same spot.
      const weight = styleOf(e.style).shape === 'agent' ? 0 : 0.5 * reach;
      if (d <= reach && d + weight < bestD) { best = e.index; bestD = d + weight; }
    }
    return best;
  }

  function select(index) {
    state.selected = index >= 0 && index < entities.length ? index : -1;
    state.lastPanelKey = null;
    draw();
  }

  playButton.addEventListener('click', function () { if (state.playing) pause(); else play(); });
  document.getElementById('step').addEventListener('click', function () { pause(); seek(state.frame + 1); });
  document.getElementById('step-back').addEventListener('click', function () { pause(); seek(state.frame - 1); });
  speedSelect.addEventListener('change', function () { setSpeed(parseFloat(speedSelect.value)); });
  slider.addEventListener('input', function () { seek(parseInt(slider.value, 10)); });
  marksCanvas.addEventListener('click', function (ev) {
    const r = marksCanvas.getBoundingClientRect();
    seek((ev.clientX - r.left) / Math.max(1, r.width) * (frames - 1));
  });
  canvas.addEventListener('click', function (ev) {
    const r = canvas.getBoundingClientRect();
    select(pick(ev.clientX - r.left, ev.clientY - r.top));
  });
  document.addEventListener('keydown', function (ev) {
    if (ev.target && ev.target.tagName === 'SELECT') return;
    if (ev.key === ' ') { ev.preventDefault(); if (state.playing) pause(); else play(); }
    else if (ev.key === 'ArrowRight') { pause(); seek(state.frame + (ev.shiftKey ? rate : 1)); }
    else if (ev.key === 'ArrowLeft') { pause(); seek(state.frame - (ev.shiftKey ? rate : 1)); }
  });
  window.addEventListener('resize', function () { layout(); drawTimelineMarks(); draw(); });

  // What tests and scripts may read and drive.
  window.replay = {
    data: data,
    get frame() { return state.frame; },
    get frames() { return frames; },
    get playing() { return state.playing; },
    get speed() { return state.speed; },
    get selected() { return state.selected; },
    seek: seek,
    play: play,
    pause: pause,
    setSpeed: setSpeed,
    select: select,
    // Every entity present at the current frame: its recorded position [m]
    // and where it is drawn, in page coordinates.
    entities: function () {
      const r = canvas.getBoundingClientRect();
      const out = [];
      for (const e of entities) {
        const s = entityAt(e, state.frame);
        if (!s) continue;
        const p = toScreen(s.x, s.z);
        out.push({ index: e.index, name: e.name, style: e.style, x: s.x / 100, z: s.z / 100, facing: s.facing,
                   health: s.health / 10, pageX: r.left + p[0], pageY: r.top + p[1] });
      }
      return out;
    },
    // The details recorded for an entity at the current frame.
    detail: function (index) { const e = entities[index]; return e ? detailAt(e, state.frame) : null; },
    panelText: function () { return document.getElementById('panel').innerText; }
  };

  document.getElementById('title').textContent = data.title || 'Replay';
  slider.max = String(frames - 1);
  setSpeed(1);
  renderLegend();
  layout();
  drawTimelineMarks();
  seek(0);
})();
