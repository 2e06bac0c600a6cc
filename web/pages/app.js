'use strict';
// The scoring pages: login, the judge's tasks, the sheet of one project, and
// the administrator's progress board.  Every figure shown (totals, states,
// counts) comes from the server, which computes it with the client's rules.

const state = {
  session: null,   // {name, admin, csrf}
  sheet: null,     // as GET /api/projects/{id}/sheet answers
  at: 0,           // the object shown
  chosen: {},      // element id -> level id, for the object shown
  dirty: false,    // choices not yet saved
  boardTimer: null,
};

const $ = (id) => document.getElementById(id);

function show(view) {
  for (const section of document.querySelectorAll('.view'))
    section.classList.toggle('hidden', section.id !== view);
  $('logout').classList.toggle('hidden', !state.session);
  $('who').textContent = state.session ? state.session.name : '';
  if (view !== 'board-view' && state.boardTimer) {
    clearInterval(state.boardTimer);
    state.boardTimer = null;
  }
  window.scrollTo(0, 0);
}

async function api(method, path, body) {
  const headers = {};
  if (body !== undefined)
    headers['Content-Type'] = 'application/json';
  if (state.session && method !== 'GET')
    headers['X-CSRF-Token'] = state.session.csrf;
  const response = await fetch(path, {
    method,
    headers,
    credentials: 'same-origin',
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  let data = null;
  if (response.status !== 204) {
    try {
      data = await response.json();
    } catch (e) {
      data = null;
    }
  }
  return { status: response.status, data };
}

function errorText(result) {
  return (result.data && result.data.error) || '网络错误，请重试！';
}

function leaveAllowed() {
  return !state.dirty || window.confirm('有未保存的评估，确定要离开吗？');
}

// ---- login ----

async function login(event) {
  event.preventDefault();
  const result = await api('POST', '/api/login', {
    account: $('account').value.trim(),
    password: $('password').value,
  });
  $('password').value = '';
  if (result.status !== 200) {
    $('login-message').textContent = errorText(result);
    return;
  }
  $('login-message').textContent = '';
  state.session = result.data;
  start();
}

async function logout() {
  if (!leaveAllowed())
    return;
  await api('POST', '/api/logout');
  state.session = null;
  state.sheet = null;
  state.dirty = false;
  show('login-view');
}

function start() {
  if (state.session.admin)
    openBoard();
  else
    openTasks();
}

// ---- tasks ----

function stateClass(text) {
  return text === '已完成' ? 'state done' : text === '评估中' ? 'state started' : 'state';
}

async function openTasks() {
  const result = await api('GET', '/api/tasks');
  if (result.status === 401)
    return expired();
  const list = $('task-list');
  list.replaceChildren();
  const tasks = result.status === 200 ? result.data : [];
  for (const task of tasks) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'task';
    button.dataset.project = task.project;
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = task.name;
    const meta = document.createElement('span');
    meta.className = 'meta';
    const badge = document.createElement('span');
    badge.className = stateClass(task.state);
    badge.textContent = task.state;
    meta.append(task.kind === '1' ? '岗位评估　' : '胜任力测评　', badge,
                `　已保存 ${task.saved} / ${task.objects}`);
    button.append(name, meta);
    button.addEventListener('click', () => openSheet(task.project));
    item.append(button);
    list.append(item);
  }
  $('no-tasks').classList.toggle('hidden', tasks.length > 0);
  show('tasks-view');
}

// ---- the sheet ----

async function openSheet(project) {
  const result = await api('GET', `/api/projects/${encodeURIComponent(project)}/sheet`);
  if (result.status === 401)
    return expired();
  if (result.status !== 200)
    return openTasks();
  state.sheet = result.data;
  $('sheet-title').textContent = state.sheet.name;
  const first = state.sheet.objects.findIndex((o) => o.choices.length === 0);
  showObject(first >= 0 ? first : 0);
  show('sheet-view');
}

function currentObject() {
  return state.sheet.objects[state.at];
}

function showObject(index) {
  state.at = index;
  const object = currentObject();
  state.chosen = {};
  if (object) {
    state.sheet.elements.forEach((element, i) => {
      if (object.choices[i])
        state.chosen[element.id] = object.choices[i];
    });
  }
  state.dirty = false;
  $('sheet-message').textContent = '';
  $('sheet-message').className = 'message';
  renderObjects();
  renderObject();
}

function renderObjects() {
  const bar = $('object-list');
  bar.replaceChildren();
  let current = null;
  state.sheet.objects.forEach((object, index) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.setAttribute('role', 'tab');
    button.textContent = object.name + (object.choices.length ? ' ✓' : '');
    button.className = (index === state.at ? 'current ' : '') + (object.choices.length ? 'saved' : '');
    button.dataset.object = object.id;
    button.addEventListener('click', () => {
      if (index !== state.at && leaveAllowed())
        showObject(index);
    });
    bar.append(button);
    if (index === state.at)
      current = button;
  });
  // The current object in view, however far along the strip it is.
  if (current)
    current.scrollIntoView({ block: 'nearest', inline: 'center' });
}

function renderObject() {
  const object = currentObject();
  const elements = $('elements');
  elements.replaceChildren();
  if (!object)
    return;
  $('object-name').textContent = object.name;
  const facts = [object.post, object.department].filter((text) => text);
  $('object-facts').textContent = facts.join('　');
  $('object-duty').textContent = object.duty || '';
  // Unsaved choices show their own total once the server has added them.
  $('object-total').textContent = object.total === null || state.dirty ? '—' : object.total;
  for (const element of state.sheet.elements) {
    const box = document.createElement('section');
    box.className = 'element';
    const dimension = document.createElement('div');
    dimension.className = 'dimension';
    dimension.textContent = `${element.dimension}　权重 ${element.weight}`;
    const title = document.createElement('h3');
    title.textContent = element.element;
    box.append(dimension, title);
    if (element.summary) {
      const summary = document.createElement('p');
      summary.className = 'summary';
      summary.textContent = element.summary;
      box.append(summary);
    }
    for (const level of element.levels) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'level';
      button.dataset.level = level.id;
      button.setAttribute('aria-pressed', state.chosen[element.id] === level.id ? 'true' : 'false');
      const number = document.createElement('span');
      number.className = 'number';
      number.textContent = `${level.level}级`;
      const definition = document.createElement('span');
      definition.className = 'definition';
      definition.textContent = level.definition;
      const points = document.createElement('span');
      points.className = 'points';
      points.textContent = `${level.points}分`;
      button.append(number, definition, points);
      button.addEventListener('click', () => choose(element.id, level.id));
      box.append(button);
    }
    elements.append(box);
  }
  $('previous').disabled = state.at === 0;
  $('next').disabled = state.at >= state.sheet.objects.length - 1;
}

async function choose(element, level) {
  state.chosen[element] = level;
  state.dirty = true;
  for (const button of document.querySelectorAll(`#elements .level`)) {
    const owner = state.sheet.elements.find((e) => e.levels.some((l) => l.id === button.dataset.level));
    if (owner && owner.id === element)
      button.setAttribute('aria-pressed', button.dataset.level === level ? 'true' : 'false');
  }
  await showTotal();
}

// The total as the server adds it, for the levels chosen so far.
async function showTotal() {
  const levels = Object.values(state.chosen);
  if (levels.length === 0)
    return;
  const result = await api('POST', `/api/projects/${encodeURIComponent(state.sheet.project)}/total`, { levels });
  if (result.status === 200 && Object.values(state.chosen).length === levels.length)
    $('object-total').textContent = result.data.total;
}

async function save() {
  const object = currentObject();
  const levels = state.sheet.elements.map((e) => state.chosen[e.id]).filter((id) => id);
  const message = $('sheet-message');
  if (levels.length < state.sheet.elements.length) {
    message.className = 'message';
    message.textContent = `[${object.name}]，未完成评估！`;
    return;
  }
  $('save').disabled = true;
  const result = await api('PUT',
    `/api/projects/${encodeURIComponent(state.sheet.project)}/objects/${encodeURIComponent(object.id)}/choices`,
    { revision: state.sheet.revision, levels });
  $('save').disabled = false;
  if (result.status === 401)
    return expired();
  if (result.status === 409)
    return reloadSheet();
  if (result.status !== 200) {
    message.className = 'message';
    message.textContent = errorText(result);
    return;
  }
  object.choices = levels;
  object.total = result.data.total;
  state.dirty = false;
  message.className = 'message ok';
  message.textContent = `已保存。${result.data.state === '已完成' ? '本项目已全部完成！' : ''}`;
  $('object-total').textContent = object.total;
  renderObjects();
}

// The administrator changed the project since the sheet was loaded: load
// it again on the same object, keeping what the judge ticked wherever the
// element and the level are still there, for him to check and save again.
async function reloadSheet() {
  const object = currentObject();
  const ticked = { ...state.chosen };
  const result = await api('GET', `/api/projects/${encodeURIComponent(state.sheet.project)}/sheet`);
  if (result.status === 401)
    return expired();
  if (result.status !== 200)
    return openTasks(); // no longer his project
  state.sheet = result.data;
  $('sheet-title').textContent = state.sheet.name;
  const at = state.sheet.objects.findIndex((o) => o.id === object.id);
  showObject(at >= 0 ? at : 0);
  if (at >= 0) {
    for (const element of state.sheet.elements) {
      const level = ticked[element.id];
      if (level && element.levels.some((l) => l.id === level))
        state.chosen[element.id] = level;
    }
    state.dirty = true;
    renderObject();
    await showTotal();
  }
  const message = $('sheet-message');
  message.className = 'message';
  message.textContent = '项目已被修改，已重新载入，请核对后保存！';
}

function step(by) {
  const next = state.at + by;
  if (next < 0 || next >= state.sheet.objects.length || !leaveAllowed())
    return;
  showObject(next);
  window.scrollTo(0, 0);
}

// ---- the administrator's board ----

async function openBoard() {
  show('board-view');
  const address = await api('GET', '/api/address');
  if (address.status === 200)
    $('address').textContent = address.data.address;
  $('address-code').src = '/api/address.svg';
  await refreshBoard();
  state.boardTimer = setInterval(refreshBoard, 5000);
}

async function refreshBoard() {
  const result = await api('GET', '/api/board');
  if (result.status === 401)
    return expired();
  const board = $('board');
  if (result.status !== 200) {
    $('board-message').textContent = errorText(result);
    board.replaceChildren();
    return;
  }
  $('board-message').textContent = '';
  board.replaceChildren();
  for (const project of result.data) {
    const table = document.createElement('table');
    const caption = document.createElement('caption');
    caption.textContent = `${project.name}　评委完成 ${project.finished} / ${project.total}`;
    table.append(caption);
    const head = table.createTHead().insertRow();
    for (const text of ['评委', '已保存 / 全部'])
      head.append(Object.assign(document.createElement('th'), { textContent: text }));
    const body = table.createTBody();
    for (const judge of project.judges) {
      const row = body.insertRow();
      row.insertCell().textContent = judge.name;
      row.insertCell().textContent = `${judge.saved} / ${judge.objects}`;
    }
    board.append(table);
  }
}

function expired() {
  state.session = null;
  state.dirty = false;
  show('login-view');
  $('login-message').textContent = '登录已过期，请重新登录！';
}

// ---- start ----

window.addEventListener('beforeunload', (event) => {
  if (state.dirty) {
    event.preventDefault();
    event.returnValue = '';
  }
});

document.addEventListener('DOMContentLoaded', async () => {
  $('login-form').addEventListener('submit', login);
  $('logout').addEventListener('click', logout);
  $('back').addEventListener('click', () => {
    if (leaveAllowed()) {
      state.dirty = false;
      openTasks();
    }
  });
  $('save').addEventListener('click', save);
  $('previous').addEventListener('click', () => step(-1));
  $('next').addEventListener('click', () => step(1));
  const session = await api('GET', '/api/session');
  if (session.status === 200) {
    state.session = session.data;
    start();
  } else {
    show('login-view');
  }
});
