// Opens a replay page written by the holdout program in Debian's chromium,
// headless, and checks it as a person would use it: it plays, scrubs to the
// middle, draws every entity where the recording puts it, and clicking an
// agent shows that agent's recorded details. Keeps a screenshot.
//
//   node replay_viewer_test.mjs REPLAY.html SCREENSHOT.png
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [replayPath, screenshotPath] = process.argv.slice(2);
if (!replayPath || !screenshotPath) {
  console.error('usage: node replay_viewer_test.mjs REPLAY.html SCREENSHOT.png');
  process.exit(2);
}

const failures = [];
let passed = 0;
function check(ok, what) {
  if (ok) { ++passed; } else { failures.push(what); console.error('FAILED: ' + what); }
}

// The recording as the program wrote it, read here independently of the
// viewer's own parsing.
const html = readFileSync(replayPath, 'utf8');
const block = html.match(/<script type="application\/json" id="replay-data">([\s\S]*?)<\/script>/);
if (!block) { console.error('no replay data in ' + replayPath); process.exit(1); }
const recorded = JSON.parse(block[1]);
check(recorded.format === 'holdout.replay/1', 'the page carries a holdout.replay/1 recording');
check(!/<script[^>]+src=|<link[^>]+href=|@import|url\(\s*['"]?https?:/i.test(html),
  'the page names no outside script, style or font');

function recordedAt(entity, frame) {
  const i = frame - entity.first;
  if (i < 0 || i >= entity.x.length) return null;
  return { x: entity.x[i] / 100, z: entity.z[i] / 100 };
}

function recordedDetail(entity, frame) {
  let found = null;
  for (const [f, d] of entity.details || []) if (f <= frame) found = d;
  return found;
}

// Every plain value of a detail object, as the panel would print it.
function leaves(value, out = []) {
  if (value === null || value === undefined) return out;
  if (Array.isArray(value)) { value.forEach(v => leaves(v, out)); return out; }
  if (typeof value === 'object') { Object.values(value).forEach(v => leaves(v, out)); return out; }
  if (typeof value === 'boolean') out.push(value ? 'yes' : 'no'); else out.push(String(value));
  return out;
}

const args = ['--headless=new', '--disable-gpu', '--hide-scrollbars', '--window-size=1400,900'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args,
  defaultViewport: { width: 1400, height: 900 },
});

try {
  const page = await browser.newPage();
  const scriptErrors = [];
  const outside = [];
  page.on('pageerror', e => scriptErrors.push(String(e)));
  page.on('console', m => { if (m.type() === 'error') scriptErrors.push(m.text()); });
  page.on('request', r => { if (!/^(file|data|about):/.test(r.url())) outside.push(r.url()); });

  await page.goto(pathToFileURL(replayPath).href, { waitUntil: 'load' });
  await page.waitForFunction(() => window.replay && window.replay.frames > 0, { timeout: 10000 });
  const frames = await page.evaluate(() => window.replay.frames);
  check(frames === recorded.frames, `the viewer sees the ${recorded.frames} recorded samples (saw ${frames})`);
  check(await page.evaluate(() => window.replay.frame) === 0, 'the viewer opens at the first sample');

  // Play: the button starts it and the frame moves on.
  await page.evaluate(() => window.replay.setSpeed(8));
  const before = await page.evaluate(() => window.replay.frame);
  await page.click('#play');
  await page.waitForFunction(b => window.replay.frame > b, { timeout: 10000 }, before);
  check(await page.evaluate(() => window.replay.playing), 'the play button plays');
  await page.click('#play');
  check(!(await page.evaluate(() => window.replay.playing)), 'the button pauses again');

  // Scrub to the middle by clicking the timeline's middle.
  const bar = await (await page.$('#timeline')).boundingBox();
  await page.mouse.click(bar.x + bar.width / 2, bar.y + bar.height / 2);
  const middle = await page.evaluate(() => window.replay.frame);
  check(Math.abs(middle - (frames - 1) / 2) <= Math.max(2, frames * 0.02),
    `a click on the timeline's middle scrubs to the middle (frame ${middle} of ${frames})`);

  // Drawn where the recording says: the viewer's entities match the recorded
  // positions, and the canvas shows each agent's colour at its spot.
  const shown = await page.evaluate(() => window.replay.entities());
  const expected = recorded.entities.filter(e => recordedAt(e, middle));
  check(shown.length === expected.length, `every entity present mid-run is drawn (${shown.length} of ${expected.length})`);
  let misplaced = 0;
  for (const s of shown) {
    const at = recordedAt(recorded.entities[s.index], middle);
    if (!at || Math.abs(at.x - s.x) > 0.011 || Math.abs(at.z - s.z) > 0.011) ++misplaced;
  }
  check(misplaced === 0, `entities sit at their recorded positions (${misplaced} misplaced)`);

  const agents = shown.filter(s => (recorded.styles[s.style] || {}).shape === 'agent');
  check(agents.length > 0, 'agents are on the level mid-run');
  const colours = await page.evaluate(list => {
    const canvas = document.getElementById('view');
    const r = canvas.getBoundingClientRect();
    const dpr = canvas.width / r.width;
    const ctx = canvas.getContext('2d');
    return list.map(a => {
      // Half a radius behind the agent's facing line, inside its disc.
      const rad = a.facing * Math.PI / 180;
      const x = (a.pageX - r.left) - Math.sin(rad) * 3, y = (a.pageY - r.top) + Math.cos(rad) * 3;
      const d = ctx.getImageData(Math.round(x * dpr), Math.round(y * dpr), 1, 1).data;
      return [d[0], d[1], d[2]];
    });
  }, agents);
  const hex = c => [parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16)];
  let painted = 0;
  agents.forEach((a, i) => {
    const want = hex(recorded.styles[a.style].color);
    if (want.every((v, k) => Math.abs(v - colours[i][k]) <= 40)) ++painted;
  });
  // Agents may stand over one another; most must show their own colour.
  check(painted >= Math.ceil(agents.length * 0.7), `the canvas shows agents in their colours (${painted} of ${agents.length})`);

  // Click the agent with the most recorded detail; the panel shows it.
  const withDetail = agents
    .map(a => ({ a, d: recordedDetail(recorded.entities[a.index], middle) }))
    .sort((p, q) => leaves(q.d).length - leaves(p.d).length);
  const target = withDetail[0];
  await page.mouse.click(target.a.pageX, target.a.pageY);
  const selected = await page.evaluate(() => window.replay.selected);
  check(selected === target.a.index || recorded.entities[selected] &&
        recordedAt(recorded.entities[selected], middle) &&
        Math.hypot(recordedAt(recorded.entities[selected], middle).x - target.a.x,
                   recordedAt(recorded.entities[selected], middle).z - target.a.z) < 1.0,
    `clicking an agent selects it (${recorded.entities[target.a.index].name})`);
  const panel = await page.evaluate(() => window.replay.panelText());
  const chosen = recorded.entities[selected] || recorded.entities[target.a.index];
  check(panel.includes(chosen.name), 'the panel names the agent');
  const missing = leaves(recordedDetail(chosen, middle)).filter(v => !panel.includes(v));
  check(missing.length === 0, `the panel shows every recorded detail of the frame (missing: ${missing.join(' | ')})`);
  if (process.env.EXPECT_NODES) {
    for (const word of process.env.EXPECT_NODES.split(','))
      check(panel.includes(word), `the panel shows "${word}"`);
  }

  await page.screenshot({ path: screenshotPath });
  check(scriptErrors.length === 0, `the page raised no script error (${scriptErrors.join(' | ')})`);
  check(outside.length === 0, `the page asked for nothing outside itself (${outside.join(' ')})`);
} finally {
  await browser.close();
}

console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
