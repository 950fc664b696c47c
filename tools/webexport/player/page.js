// The music page's player: a play/stop button beside every tune, a song choice for PSID files with
// several songs, and the title and composer of the tune playing. It only adds to the page: without
// scripts the tables and their download links are all there is.
(() => {
  const tables = [...document.querySelectorAll('#tunes table')];
  // A page opened from a file can fetch neither the tunes nor the worklet: there it stays download-only.
  if (!tables.length || !window.AudioWorkletNode || location.protocol === 'file:') return;
  const now = document.createElement('p');
  now.className = 'prose now-playing';
  now.setAttribute('aria-live', 'polite');
  now.textContent = 'Nothing playing.';
  tables[0].closest('.wide').before(now);

  let context = null, node = null, current = null, ready = null;
  const start = () => {
    if (!ready) {
      context = new AudioContext({ sampleRate: 44100 });
      ready = context.audioWorklet.addModule('quillmere-tunes.js').then(() => {
        node = new AudioWorkletNode(context, 'quillmere-tunes', { numberOfInputs: 0, outputChannelCount: [2] });
        node.connect(context.destination);
        node.port.onmessage = (e) => state(e.data.state);
      });
    }
    if (context.state === 'suspended') context.resume();
    return ready;
  };
  const label = (b, playing) => {
    b.textContent = playing ? 'Stop' : 'Play';
    b.setAttribute('aria-pressed', playing ? 'true' : 'false');
  };
  const state = (s) => {
    if (!current) return;
    if (s === 'playing') now.textContent = `Playing: ${current.title} by ${current.composer}${current.songText}`;
    if (s === 'refused') now.textContent = `${current.title} cannot be played here; download it instead.`;
    if (s === 'ended' || s === 'stopped' || s === 'refused') {
      label(current.button, false);
      if (s !== 'refused') now.textContent = 'Nothing playing.';
      current = null;
    }
  };

  for (const table of tables) {
    const head = table.tHead.rows[0];
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = 'Listen';
    head.append(th);
    for (const row of table.tBodies[0].rows) {
      const link = row.querySelector('a[href]');
      const kind = link.getAttribute('href').endsWith('.sid') ? 1 : 2;
      const title = row.cells[1].textContent, composer = row.cells[2].textContent;
      const cell = row.insertCell();
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'play';
      button.setAttribute('aria-label', `Play ${title}`);
      label(button, false);
      let select = null;
      cell.append(button);
      button.addEventListener('click', async () => {
        if (current && current.button === button) {
          node.port.postMessage({ stop: true });
          return;
        }
        const bytes = await (await fetch(link.href)).arrayBuffer();
        await start();
        if (current) label(current.button, false);
        const song = select ? Number(select.value) : 0;
        const songText = select ? ` (song ${song + 1} of ${select.options.length})` : '';
        current = { button, title, composer, songText };
        label(button, true);
        node.port.postMessage({ play: bytes, kind, song }, [bytes]);
      });
      // A PSID file's song count and start song are its header's words at 14 and 16.
      if (kind === 1) {
        fetch(link.href).then((r) => r.arrayBuffer()).then((b) => {
          const songs = new DataView(b).getUint16(14), first = new DataView(b).getUint16(16);
          if (songs < 2) return;
          select = document.createElement('select');
          select.setAttribute('aria-label', `Song of ${title}`);
          for (let s = 0; s < songs; s += 1) select.add(new Option(`Song ${s + 1}`, String(s)));
          // The file's own start song first.
          if (first >= 1 && first <= songs) select.value = String(first - 1);
          cell.append(' ', select);
        }).catch(() => {});
      }
    }
  }
})();
