'use strict'

const { test, describe, beforeEach, afterEach } = require('node:test')
const assert = require('node:assert/strict')
const { CorvaneClient, CorvaneError, Status, configProblem } = require('../../src/client')
const { FakeCorvane, waitFor, until } = require('../helpers/fake-corvane')

const newClient = (fake, extra = {}) =>
	new CorvaneClient({ host: '127.0.0.1', port: fake.port, initialDelayMs: 50, maxDelayMs: 400, ...extra })

const online = (client) => until(() => client.online, 20000, 'the hello')

describe('client against the fake interface', () => {
	let fake, client
	beforeEach(async () => {
		fake = await new FakeCorvane().start()
	})
	afterEach(async () => {
		if (client) client.stop()
		client = null
		await fake.stop()
	})

	test('the hello gives the whole state and an ok status', async () => {
		client = newClient(fake)
		const statuses = []
		client.on('status', (s, m) => statuses.push([s, m]))
		client.start()
		await online(client)
		assert.equal(client.snapshot().currentInput, 1)
		assert.equal(client.snapshot().inputs.length, 4)
		await until(() => client.status.status === Status.Ok)
		assert.equal(statuses[0][0], Status.Connecting)
		assert.match(client.status.message, /COM1 at 921600/)
	})

	test('partial events update their part of the state', async () => {
		client = newClient(fake)
		client.start()
		await online(client)
		const cases = [
			['link', { ...fake.state.link, waiting: true }, (s) => s.link.waiting === true],
			[
				'input',
				{ currentInput: 3, inputs: fake.state.inputs.map((i) => ({ ...i, current: i.input === 3 })) },
				(s) => s.currentInput === 3 && s.inputs[2].current === true,
			],
			['layer', { ...fake.state.layers[1], on: true }, (s) => s.layers[1].on === true && s.layers[0].on === true],
			['output', { ...fake.state.outputs[2], hActive: 1280, vActive: 720 }, (s) => s.outputs[2].hActive === 1280],
			['picture', { ...fake.state.picture[3], brightness: 200 }, (s) => s.picture[3].brightness === 200],
			['wifi', { ip: '10.1.1.1', ssid: 'SHOW' }, (s) => s.wifi.ssid === 'SHOW'],
			['versions', { primary: '0200', secondary: '2027' }, (s) => s.versions.primary === '0200'],
			['edid', [], (s) => Array.isArray(s.edid) && s.edid.length === 0],
			['crop', { frameMode: 1 }, (s) => s.crop.frameMode === 1],
		]
		for (const [event, data, holds] of cases) {
			const seen = waitFor(client, 'update', (kind) => kind === event)
			fake.push(event, data)
			const [, state] = await seen
			assert.ok(holds(state), `after a '${event}' event`)
		}
		assert.equal(client.snapshot().layers.length, 4, 'a layer event replaces, never adds')
	})

	test('an unknown event or a message that is no JSON changes nothing', async () => {
		client = newClient(fake)
		client.start()
		await online(client)
		const before = JSON.stringify(client.snapshot())
		const updates = []
		client.on('update', (k) => updates.push(k))
		for (const ws of fake.clients) ws.send('not json')
		fake.push('somethingNew', { x: 1 })
		fake.push('versions', { primary: 'A', secondary: 'B' }) // a known one after them, to know they were read
		await waitFor(client, 'update', (k) => k === 'versions')
		assert.deepEqual(updates, ['versions'])
		assert.equal(JSON.stringify({ ...client.snapshot(), versions: JSON.parse(before).versions }), before)
	})

	test('status follows the link: not synchronised, transfer (which comes first), synchronised', async () => {
		client = newClient(fake)
		client.start()
		await online(client)
		const cases = [
			[{ synchronised: false, state: 'open' }, Status.Warning, 'Corvane: processor not synchronised'],
			[{ synchronised: false, transfer: true }, Status.Warning, 'firmware transfer running'],
			[{ synchronised: true, transfer: true }, Status.Warning, 'firmware transfer running'],
			[{ synchronised: true, transfer: false, state: 'synchronised' }, Status.Ok, /^synchronised on COM1/],
		]
		for (const [patch, status, message] of cases) {
			fake.setLink(patch)
			await until(() => client.status.status === status && (message instanceof RegExp ? message.test(client.status.message) : client.status.message === message), 20000, JSON.stringify(patch))
		}
	})

	test('a hello that says not synchronised gives the warning at once', async () => {
		fake.state.link = { ...fake.state.link, synchronised: false, state: 'open' }
		client = newClient(fake)
		client.start()
		await online(client)
		assert.deepEqual(client.status, { status: Status.Warning, message: 'Corvane: processor not synchronised' })
	})

	test('requests name Corvane by its address and carry JSON and the token', async () => {
		await fake.stop()
		fake = await new FakeCorvane({ token: 'a-token-of-sixteen-chars' }).start()
		client = newClient(fake, { token: 'a-token-of-sixteen-chars' })
		client.start()
		await online(client)
		await client.command('/api/input', { input: 2 })
		const post = fake.posts.at(-1)
		assert.equal(post.headers.host, `127.0.0.1:${fake.port}`)
		assert.equal(post.headers['content-type'], 'application/json')
		assert.equal(post.headers.authorization, 'Bearer a-token-of-sixteen-chars')
		assert.equal(post.headers.origin, undefined)
		assert.deepEqual(post.body, { input: 2 })
	})

	test('a refused token shows as authentication failure, and it keeps trying', async () => {
		await fake.stop()
		fake = await new FakeCorvane({ token: 'the-right-token-16' }).start()
		client = newClient(fake, { token: 'a-wrong-token-here' })
		const retries = []
		client.on('retry', (d) => retries.push(d))
		client.start()
		await until(() => client.status.status === Status.AuthenticationFailure)
		assert.match(client.status.message, /authentication failure/)
		await until(() => retries.length >= 2, 20000, 'a second attempt')
		assert.equal(client.online, false)
		assert.equal(fake.upgrades, 0)
		await assert.rejects(client.command('/api/input', { input: 1 }), (e) => e instanceof CorvaneError && e.status === 401)
	})

	test("refusals of commands carry Corvane's status, text and field", async () => {
		client = newClient(fake)
		client.start()
		await online(client)
		const cases = [
			[409, { ok: false, error: 'a firmware transfer is running: nothing was sent' }, undefined],
			[400, { ok: false, error: 'out of range 1..4', field: 'input' }, 'input'],
			[404, { ok: false, error: 'the slot has no readable preset file: nothing was sent', field: 'slot' }, 'slot'],
			[503, null, undefined],
		]
		for (const [status, body, field] of cases) {
			fake.answerNext(status, body)
			await assert.rejects(client.command('/api/input', { input: 1 }), (e) => {
				assert.ok(e instanceof CorvaneError)
				assert.equal(e.status, status)
				assert.equal(e.field, field)
				if (body) assert.ok(e.message.includes(body.error), e.message)
				assert.ok(e.message.includes(String(status)))
				return true
			})
		}
	})

	test('reconnects after Corvane restarts, and the new hello replaces the state', async () => {
		client = newClient(fake)
		client.start()
		await online(client)
		await fake.stop()
		await until(() => !client.online && client.status.status === Status.ConnectionFailure)
		assert.equal(client.snapshot().link.state, 'offline')
		assert.equal(client.snapshot().link.synchronised, false)
		fake.state.currentInput = 4
		await fake.start(fake.port)
		await online(client)
		assert.equal(client.snapshot().currentInput, 4)
		await until(() => client.status.status === Status.Ok)
	})

	test('the back-off doubles up to its limit and starts again after a success', async () => {
		client = newClient(fake)
		const retries = []
		client.on('retry', (d) => retries.push(d))
		client.start()
		await online(client)
		await fake.stop()
		await until(() => retries.length >= 6, 30000, 'six attempts')
		assert.deepEqual(retries.slice(0, 6), [50, 100, 200, 400, 400, 400])
		await fake.start(fake.port)
		await online(client)
		retries.length = 0
		await fake.stop()
		await until(() => retries.length >= 2, 20000, 'two attempts')
		assert.deepEqual(retries.slice(0, 2), [50, 100])
	})

	test('sync asks the processor, then reads the whole state (names included)', async () => {
		client = newClient(fake)
		client.start()
		await online(client)
		fake.state.presets[2].name = 'Opening'
		await client.sync()
		assert.deepEqual(
			fake.posts.map((p) => p.path),
			['/api/sync'],
		)
		assert.equal(client.snapshot().presets[2].name, 'Opening')
	})

	test('stop ends the event socket and every timer', async () => {
		client = newClient(fake)
		client.start()
		await online(client)
		client.stop()
		await until(() => fake.clients.length === 0, 20000, 'the socket closing')
		const upgrades = fake.upgrades
		await new Promise((r) => setTimeout(r, 300))
		assert.equal(fake.upgrades, upgrades, 'no attempt after stop')
	})
})

test('configuration problems are reported without connecting', () => {
	const cases = [
		['127.0.0.1', 8642, null],
		['::1', 8642, null],
		['localhost', 8642, null],
		['192.168.10.5', '8642', null],
		['', 8642, /no host/],
		['corvane.local', 8642, /no IP address/],
		['127.0.0.1', 0, /not a TCP port/],
		['127.0.0.1', 70000, /not a TCP port/],
		['127.0.0.1', 'x', /not a TCP port/],
	]
	for (const [host, port, expected] of cases) {
		const problem = configProblem(host, port)
		if (expected === null) assert.equal(problem, null, `${host}:${port}`)
		else assert.match(problem, expected, `${host}:${port}`)
	}
	const client = new CorvaneClient({ host: 'corvane.local', port: 8642 })
	let opened = false
	client.createWebSocket = () => {
		opened = true
	}
	client.start()
	assert.equal(client.status.status, Status.BadConfig)
	assert.equal(opened, false)
})
